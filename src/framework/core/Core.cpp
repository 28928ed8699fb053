#include "framework/core/Core.h"

#include <algorithm>

#include "framework/core/ConfigTools.h"
#include "framework/core/CoreConfigNodes.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileUtility.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane {

// Raised before the configuration is loaded, so Config() still gives the previous run's document,
// or null on the first start.
Event<> Core::WillInitialize;
Event<> Core::InitializationSucceeded;
Event<> Core::InitializationFailed;
Event<> Core::WillDeinitialize;
Event<> Core::Deinitialized;

namespace {

// One instance a start-up created, recorded before its start has answered. FailStartUp and
// Deinitialize read this list to know what to stop.
struct StartedService {
  const TypeInfo* type;
  std::shared_ptr<ICoreServiceBase> instance;
  std::string typeKey;  // the contract slot it fills, if any
  bool failCore;
};

struct FacadeState {
  // Stays true while services are being stopped and falls once the last one has answered.
  bool initialized = false;
  bool initializing = false;
  bool deinitializing = false;
  bool shuttingDown = false;
  std::shared_ptr<Config> config;
  std::vector<std::shared_ptr<ICoreServiceBase>> services;  // start order
  std::vector<StartedService> started;                      // start order
  // Keyed by the contract's typeKey and filled after a successful start, whereas `services`
  // already holds an instance while it is starting.
  std::map<std::string, std::shared_ptr<ICoreServiceBase>> slots;
  std::optional<std::vector<std::string>> serviceTypes;
  std::uint64_t run = 0;  // start-ups so far; late answers of an older one are dropped
};

// A function-local static is built on the first call, so it does not depend on the order in which
// static objects are initialized.
FacadeState& State() {
  static FacadeState state;
  return state;
}

// Raised while services are picked or ordered, before this run has started one; Initialize logs
// the message and ends the attempt.
class StartUpFailure : public FrameworkException {
 public:
  using FrameworkException::FrameworkException;
};

// Without a list every type passes. With one, names must match the full name exactly, and an empty
// list admits none.
bool InUniverse(const TypeInfo& type) {
  const auto& names = State().serviceTypes;
  return !names || std::find(names->begin(), names->end(), type.FullName()) != names->end();
}

// The declarations of a class merged with those of the contracts it implements.
ServiceDeclarations MergedDeclarations(const TypeInfo& type,
                                       const std::vector<const TypeInfo*>& contracts) {
  ServiceDeclarations merged = type.Declarations();
  for (const TypeInfo* contract : contracts) {
    // The type itself is skipped so that its own declarations are not added twice.
    if (contract == &type || !type.IsA(*contract)) continue;
    const ServiceDeclarations& more = contract->Declarations();
    merged.requiredServices.insert(merged.requiredServices.end(), more.requiredServices.begin(),
                                   more.requiredServices.end());
    merged.initializeAfterServices.insert(merged.initializeAfterServices.end(),
                                          more.initializeAfterServices.begin(),
                                          more.initializeAfterServices.end());
    // Or-ing means a contract can make a failure fatal for its implementations, but a class cannot
    // switch that off again.
    merged.failCoreInitializationOnServiceInitializationFail |=
        more.failCoreInitializationOnServiceInitializationFail;
  }
  return merged;
}

struct Candidate {
  const TypeInfo* type;
  std::string typeKey;
  ServiceDeclarations declarations;
};

// Contracts first (in registration order), then the other service classes.
std::vector<Candidate> FindServices(const ServicesFacadeConfigNode& facade) {
  std::vector<const TypeInfo*> all =
      ReflectionUtility::GetInheritingTypes(TypeName<ICoreServiceBase>());
  std::vector<const TypeInfo*> contracts;
  // Contracts are abstract, so they are not among the inheriting concrete types.
  for (const TypeInfo* type : ReflectionUtility::GetAllTypes()) {
    if (type->IsAbstract() && !type->Declarations().typeKey.empty() && InUniverse(*type)) {
      contracts.push_back(type);
    }
  }
  std::vector<Candidate> found;
  auto add = [&found, &contracts](const TypeInfo* type, std::string typeKey) {
    // A class is listed once. One chosen for two contracts keeps the key of the first, because the
    // second call returns here.
    for (const Candidate& c : found) {
      if (c.type == type) return;
    }
    found.push_back({type, std::move(typeKey), MergedDeclarations(*type, contracts)});
  };
  for (const TypeInfo* contract : contracts) {
    const std::string& key = contract->Declarations().typeKey;
    std::string name;
    if (auto it = facade.servicesConfig.find(key); it != facade.servicesConfig.end()) {
      name = it->second;
    }
    // The document's choice wins and the contract's default fills in. With neither, the contract
    // simply has no service.
    if (name.empty()) name = contract->Declarations().defaultType;
    if (name.empty()) continue;
    const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(name);
    // Checked before anything starts, so an unknown, abstract or unrelated class name ends the
    // attempt with no service of this run to stop.
    if (type == nullptr || type->IsAbstract() || !type->IsA(*contract)) {
      throw StartUpFailure("'" + name + "' is not an implementation of '" + contract->FullName() +
                           "'. Invalid 'Services Facade Config'.");
    }
    add(type, key);
  }
  for (const TypeInfo* type : all) {
    if (!InUniverse(*type)) continue;
    // An implementation that was not chosen must not start on its own. If classes A and B both
    // implement a contract and the document names B, A matches here and is left out.
    bool servesContract = std::any_of(contracts.begin(), contracts.end(),
                                      [type](const TypeInfo* c) { return type->IsA(*c); });
    if (!servesContract) add(type, "");
  }
  return found;
}

// Each service after everything it requires or names as a predecessor; a cycle fails.
std::vector<Candidate> OrderServices(const std::vector<Candidate>& candidates) {
  // before[i] holds the indexes that must start ahead of candidate i. The depth-first visit below
  // appends a candidate after all of its predecessors, and otherwise keeps the incoming order.
  const std::size_t n = candidates.size();
  std::vector<std::vector<std::size_t>> before(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ServiceDeclarations& d = candidates[i].declarations;
    auto link = [&](const std::string& name, bool required) {
      bool any = false;
      for (std::size_t j = 0; j < n; ++j) {
        // IsA lets a declaration name a contract or base class, and every matching candidate
        // becomes a predecessor. A service never waits for itself, so a required name that only it
        // matches counts as missing.
        if (j != i && candidates[j].type->IsA(name)) {
          before[i].push_back(j);
          any = true;
        }
      }
      if (!any && required) {
        throw StartUpFailure("Core initialization failed. Required service '" + name + "' of '" +
                             candidates[i].type->FullName() + "' is missing.");
      }
    };
    for (const std::string& name : d.requiredServices) link(name, true);
    // An absent predecessor is fine here: the name affects the order only if such a service takes
    // part.
    for (const std::string& name : d.initializeAfterServices) link(name, false);
  }
  enum class Mark { None, Visiting, Done };
  std::vector<Mark> marks(n, Mark::None);
  std::vector<std::size_t> path;
  std::vector<Candidate> ordered;
  std::function<void(std::size_t)> visit = [&](std::size_t i) {
    if (marks[i] == Mark::Done) return;
    // Reaching a candidate that is still being visited means its predecessors lead back to it.
    // With path X, A, B and A reached again, the search starts at A and the text reads "A -> B ->
    // A", leaving out X.
    if (marks[i] == Mark::Visiting) {
      std::string cycle;
      auto from = std::find(path.begin(), path.end(), i);
      for (auto it = from; it != path.end(); ++it)
        cycle += candidates[*it].type->FullName() + " -> ";
      cycle += candidates[i].type->FullName();
      throw StartUpFailure(
          "Core initialization failed. Cyclic dependency between services found. Details can be "
          "found in inner exception:\n'" +
          cycle + "'");
    }
    marks[i] = Mark::Visiting;
    path.push_back(i);
    for (std::size_t j : before[i]) visit(j);
    path.pop_back();
    marks[i] = Mark::Done;
    // Appended after the loop over its predecessors: if candidate 0 requires candidate 1, visit(0)
    // first runs visit(1), giving the order 1, 0.
    ordered.push_back(candidates[i]);
  };
  for (std::size_t i = 0; i < n; ++i) visit(i);
  return ordered;
}

void FinishInitialization(bool success, const Core::InitializeCallback& callback) {
  FacadeState& state = State();
  // The flags settle before the event and the callback run, so handlers see the final state and
  // may begin another start after a failure.
  state.initializing = false;
  state.initialized = success;
  if (success) {
    Core::InitializationSucceeded();
  } else {
    Core::InitializationFailed();
  }
  if (callback) callback(success);
}

// Stops `services` from the last one down, then runs `done`.
void StopInReverse(std::vector<std::shared_ptr<ICoreServiceBase>> services,
                   Core::DoneCallback done) {
  if (services.empty()) {
    if (done) done();
    return;
  }
  // The list gives up its reference on the next line, so this local keeps the service alive during
  // the StopService call.
  std::shared_ptr<ICoreServiceBase> last = services.back();
  services.pop_back();
  Log::InfoFormat("Deinitialize service of type '{0}'", last->ServiceTypeName());
  // The rest of the list travels inside the callback, so the next stop waits for this one's
  // answer. For A, B, C the order is C, B, A, and `done` runs after A.
  last->StopService([services = std::move(services), done = std::move(done)]() mutable {
    StopInReverse(std::move(services), std::move(done));
  });
}

// A start-up that failed part way stops what it started, so a later start begins clean.
void FailStartUp(const Core::InitializeCallback& callback) {
  FacadeState& state = State();
  std::vector<std::shared_ptr<ICoreServiceBase>> running;
  for (const StartedService& s : state.started) {
    // The service that just failed is not initialized and is left out, as are earlier ones whose
    // failure was tolerated.
    if (s.instance->IsInitialized()) running.push_back(s.instance);
  }
  state.slots.clear();
  // `initializing` stays true until the last stop answers, so a new Initialize is turned away
  // while services are still stopping.
  StopInReverse(std::move(running), [callback] { FinishInitialization(false, callback); });
}

// Starts the candidate at `index` and continues from its answer. A service that answers at once
// makes this recurse within the same call; a later answer resumes from wherever the service calls
// back.
void StartNext(std::shared_ptr<std::vector<Candidate>> order, std::size_t index,
               std::shared_ptr<ServicesFacadeConfigNode> facade, std::uint64_t run,
               Core::InitializeCallback callback) {
  FacadeState& state = State();
  if (index == order->size()) {
    FinishInitialization(true, callback);
    return;
  }
  const Candidate& candidate = (*order)[index];
  std::shared_ptr<ICoreServiceBase> instance = candidate.type->CreateAs<ICoreServiceBase>();
  // A class that cannot be created is logged and passed over without an entry in the lists.
  if (!instance) {
    Log::ErrorFormat("Could not create service of type '{0}'", candidate.type->FullName());
    StartNext(order, index + 1, facade, run, callback);
    return;
  }
  // Listed before the start, so GetService can already find the instance while its own start is
  // running.
  state.services.push_back(instance);
  state.started.push_back(
      {candidate.type, instance, candidate.typeKey,
       candidate.declarations.failCoreInitializationOnServiceInitializationFail});
  Log::InfoFormat("Initialize service of type '{0}'", candidate.type->FullName());
  auto answered = std::make_shared<bool>(false);
  // Capturing by value copies the candidate, although it is a reference here, and keeps the order,
  // the facade node and the instance alive until a late answer arrives.
  instance->StartService([=](bool success) {
    // Drops a second answer from the same service, and an answer that arrives after a newer
    // Initialize has raised the run number; either would start the following services twice.
    if (*answered || State().run != run) return;
    *answered = true;
    FacadeState& now = State();
    Log::InfoFormat("'{0}' initialization finished with {1}.", candidate.type->FullName(),
                    success ? "success" : "failure");
    if (success && !candidate.typeKey.empty()) now.slots[candidate.typeKey] = instance;
    const auto& ignored = facade->ignoredInitializationFailureTypes;
    bool isIgnored =
        std::find(ignored.begin(), ignored.end(), candidate.type->FullName()) != ignored.end();
    // Only a failure declared fatal and not listed by full name in the document ends the start-up.
    // Any other failure leaves the slot empty and moves on to the next service.
    if (!success && candidate.declarations.failCoreInitializationOnServiceInitializationFail &&
        !isIgnored) {
      Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'",
                       candidate.type->FullName());
      FailStartUp(callback);
      return;
    }
    StartNext(order, index + 1, facade, run, callback);
  });
}

}  // namespace

void Core::SetServiceTypes(std::optional<std::vector<std::string>> fullNames) {
  State().serviceTypes = std::move(fullNames);
}

bool Core::IsInitialized() { return State().initialized; }
bool Core::IsInitializing() { return State().initializing; }
bool Core::IsDeinitializing() { return State().deinitializing; }
bool Core::IsShuttingDown() { return State().shuttingDown; }
std::shared_ptr<Talvane::Config> Core::Config() { return State().config; }

const std::vector<std::shared_ptr<ICoreServiceBase>>& Core::Services() { return State().services; }

std::shared_ptr<ICoreServiceBase> Core::Slot(const std::string& typeKey) {
  auto& slots = State().slots;
  // find is used rather than operator[], which would insert an empty entry for each unknown key.
  auto it = slots.find(typeKey);
  return it == slots.end() ? nullptr : it->second;
}

namespace {
// Must run before the configuration is loaded and services are looked up: the paths and
// preferences feed the loader, and FindServices sees only registered types.
void Prepare(const CoreEnvironment& environment) {
  Utility::ThreadUtility::RecordMainThread();
  Utility::Application::Load(environment.paths);
  ConfigTools::SetPreferenceStore(environment.preferences);
  if (!environment.shippedConfigPath.empty()) {
    ConfigTools::SetShippedDocumentPath(environment.shippedConfigPath);
  }
  // The logger exists before its configuration source registers, so the source loads
  // the document here, once, rather than from inside a log call made while loading.
  Log::Instance();
  Core::RegisterCoreTypes();
}
}  // namespace

void Core::Initialize(const CoreEnvironment& environment, InitializeCallback callback) {
  Prepare(environment);
  Initialize(std::move(callback));
}

void Core::InitializeAutomatically(const CoreEnvironment& environment) {
  Prepare(environment);
  InitializeAutomatically();
}

// A document that fails to load ends this quietly, with no event raised and no state changed.
void Core::InitializeAutomatically() {
  std::shared_ptr<Talvane::Config> config;
  try {
    config = ConfigTools::LoadConfig();
  } catch (const std::exception&) {
    return;  // the corrupt document is logged by the loader
  }
  if (config->GetNode<ServicesFacadeConfigNode>()->initializeCoreAutomatically) Initialize();
}

void Core::Initialize(InitializeCallback callback) {
  FacadeState& state = State();
  if (state.initialized) {
    Log::Warning(
        "Core is already initialized. Cannot initialize it again until it's deinitialized.");
    return;
  }
  if (state.initializing) {
    Log::Warning(
        "Core is in process of initialization. Cannot Initialize it again until current "
        "initialization process fails or until it's deinitialized.");
    return;
  }
  // Set before WillInitialize is raised, so a handler that calls Initialize again is turned away
  // by the check above.
  state.initializing = true;
  std::uint64_t run = ++state.run;
  WillInitialize();
  try {
    state.config = ConfigTools::LoadConfig();
  } catch (const std::exception& failure) {
    Log::ErrorFormat("Core initialization failed. {0}", failure.what());
    FinishInitialization(false, callback);
    return;
  }
  Exceptions::Initialize(state.config->Tree()->GetPropertyTree(DiagnosticsConfig::ConfigKey));
  auto facade = state.config->GetNode<ServicesFacadeConfigNode>();

  std::shared_ptr<std::vector<Candidate>> order;
  try {
    // The whole order is settled before the first start, so a missing requirement or a cycle fails
    // without any service to undo.
    order = std::make_shared<std::vector<Candidate>>(OrderServices(FindServices(*facade)));
  } catch (const StartUpFailure& failure) {
    Log::Error(failure.what());
    FinishInitialization(false, callback);
    return;
  }
  // Instances of the previous run stay reachable through GetService until this point, even after
  // Deinitialize.
  state.services.clear();
  state.started.clear();
  state.slots.clear();
  StartNext(order, 0, facade, run, std::move(callback));
}

void Core::Deinitialize(DoneCallback callback) {
  FacadeState& state = State();
  if (state.deinitializing) {
    Log::Warning(
        "Core is being deinitialized. Cannot start another deinitialization process until current "
        "one is finished.");
    return;
  }
  if (!state.initialized) {
    Log::Warning("Cannot start deinitialization process until Core is initialized.");
    if (callback) callback();
    return;
  }
  state.deinitializing = true;
  Log::InfoFormat("Deinitializing Core class of type '{0}'", TypeName<Core>());
  WillDeinitialize();
  std::vector<std::shared_ptr<ICoreServiceBase>> running;
  for (const StartedService& s : state.started) running.push_back(s.instance);
  StopInReverse(std::move(running), [callback = std::move(callback)] {
    FacadeState& now = State();
    now.initialized = false;
    now.deinitializing = false;
    // No file operation of the stopped services runs on past their end.
    FileUtility::StopAsyncWork();
    Deinitialized();
    if (callback) callback();
  });
}

void Core::ShutDown(bool clearServiceInstances, DoneCallback callback) {
  State().shuttingDown = true;
  Deinitialize([clearServiceInstances, callback = std::move(callback)] {
    FacadeState& state = State();
    // Runs after the last stop has answered, so services can still find each other while stopping.
    // Without the flag, the stopped instances remain available.
    if (clearServiceInstances) {
      state.services.clear();
      state.started.clear();
      state.slots.clear();
    }
    state.shuttingDown = false;
    if (callback) callback();
  });
}

}  // namespace Talvane
