// The facade's start-up: services start in dependency order, a cycle or a failed
// service that must not fail ends the start-up, ignored failures do not, and stopping
// runs in reverse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/Log.h"
#include "framework/core/LoggerConfiguratorService.h"
#include "support/TempDirectory.h"

namespace Facade::Tests {

// Core creates the services itself from their registered types, so they share this one list
// instead of being handed one. Tests compare its exact order; it lives as long as the process and
// has to be cleared between runs.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A synchronous service that records its start and stop; N picks its name.
template <char N, bool Succeeds = true>
class Recorded : public Talvane::CoreService {
 protected:
  // The start is recorded before the result is returned, so a service that fails still leaves its
  // "start" entry.
  bool OnInitialize() override {
    Journal().push_back(std::string("start ") + N);
    return Succeeds;
  }
  void OnDeinitialize() override { Journal().push_back(std::string("stop ") + N); }
};

// An asynchronous service that answers one frame later through a pending callback.
class Later : public Talvane::AsyncCoreService {
 public:
  // Holds the unanswered start in a static, because the test has no access to the instance at that
  // moment. Calling the stored function is what completes the start.
  static std::function<void()>& Pending() {
    static std::function<void()> pending;
    return pending;
  }

 protected:
  // Returns without calling the callback, which leaves the start-up open. The callback is copied
  // into the stored function, as the parameter is gone once this returns.
  void OnInitialize(InitializeCallback callback) override {
    Journal().push_back("start L");
    Pending() = [callback] { callback(true); };
  }
  // Unlike the start, the stop answers at once, so a test may check the journal right after
  // Deinitialize.
  void OnDeinitialize(DeinitializeCallback callback) override {
    Journal().push_back("stop L");
    callback();
  }
};

using ServiceA = Recorded<'A'>;
using ServiceB = Recorded<'B'>;
using ServiceC = Recorded<'C'>;
using Failing = Recorded<'F', false>;

}  // namespace Facade::Tests

using namespace Facade::Tests;
using Talvane::Core;
using Talvane::ServiceDeclarations;
using Talvane::TypeName;

namespace {

// The two lists differ in strictness: a name in "after" only orders the start and may be absent,
// while a name in "required" must exist or the start-up fails. By default a failure of the service
// does not fail the core.
ServiceDeclarations After(std::vector<std::string> after, std::vector<std::string> required = {},
                          bool failCore = false) {
  ServiceDeclarations d;
  d.initializeAfterServices = std::move(after);
  d.requiredServices = std::move(required);
  d.failCoreInitializationOnServiceInitializationFail = failCore;
  return d;
}

// A configuration document in a temporary directory and a memory preference store.
class FacadeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    prefs_ = rampline::engine::MakeMemoryPreferenceStore();
    WriteDocument(R"({"diagnostics": {"throwExceptions": "false"}})");
  }
  // Core is static and works with the store and directory of this fixture, so it is shut down
  // while both still exist. The exception flag is reset because a loaded document can switch it on
  // for the whole process.
  void TearDown() override {
    Core::ShutDown(true);
    Core::SetServiceTypes(std::nullopt);
    Talvane::ConfigTools::Reset();
    Talvane::Exceptions::SetThrowExceptions(false);
  }
  // The reset follows the write, so the next load takes the new text and not an earlier
  // configuration.
  void WriteDocument(const std::string& text) {
    dir_.Write("config.json", text);
    Talvane::ConfigTools::Reset();
  }
  // Start calls Initialize with a callback alone, so the paths, store and document that an
  // environment would carry are set one by one here. Call it after registering and before Start;
  // the list names the types that take part.
  void Use(std::vector<std::string> types) {
    Talvane::CoreEnvironment environment;
    environment.preferences = prefs_.get();
    environment.paths.persistentDataPath = dir_.Path();
    environment.paths.streamingAssetsPath = dir_.Path();
    environment.shippedConfigPath = dir_.Path() + "/config.json";
    Talvane::Utility::Application::Load(environment.paths);
    Talvane::ConfigTools::SetPreferenceStore(prefs_.get());
    Talvane::ConfigTools::SetShippedDocumentPath(environment.shippedConfigPath);
    Core::SetServiceTypes(std::move(types));
  }
  // Starts and answers the result reported to the callback so far. An asynchronous service
  // may report after Start returned, so the result lives as long as the fixture.
  std::optional<bool> Start() {
    // Clearing the old result first keeps three outcomes apart: true, false, and no value when the
    // callback has not run.
    startResult_.reset();
    Core::Initialize([this](bool success) { startResult_ = success; });
    return startResult_;
  }

  TempDirectory dir_;
  std::unique_ptr<rampline::engine::PreferenceStore> prefs_;
  std::optional<bool> startResult_;
};

}  // namespace

TEST_F(FacadeFixture, ServicesStartAfterTheirPredecessorsAndStopInReverse) {
  // The declarations give A after B, B after C, and the asynchronous service requiring A, so the
  // only valid order is C, B, A, L. The list passed to Use is deliberately in another order, and
  // the unknown predecessor of B is simply passed over.
  Core::RegisterService<ServiceA>(After({TypeName<ServiceB>()}));
  Core::RegisterService<ServiceB>(After({TypeName<ServiceC>(), "Some.Missing.Service"}));
  Core::RegisterService<ServiceC>();
  Core::RegisterService<Later>(After({}, {TypeName<ServiceA>()}));
  Use({TypeName<ServiceA>(), TypeName<ServiceB>(), TypeName<ServiceC>(), TypeName<Later>()});
  int succeeded = 0;
  int token = Core::InitializationSucceeded.Subscribe([&succeeded] { ++succeeded; });
  EXPECT_EQ(Start(), std::nullopt);  // the asynchronous service has not answered yet
  EXPECT_TRUE(Core::IsInitializing());
  ASSERT_TRUE(Later::Pending());
  // The first pair of parentheses fetches the stored function and the second calls it, which
  // finishes the start-up within this line.
  Later::Pending()();
  EXPECT_TRUE(Core::IsInitialized());
  EXPECT_EQ(startResult_, true);
  EXPECT_EQ(succeeded, 1);
  // The event is static and the callback refers to a local variable, so it must be removed before
  // the test returns.
  Core::InitializationSucceeded.Unsubscribe(token);
  EXPECT_NE(Core::GetService<ServiceB>(), nullptr);
  Core::Deinitialize();
  EXPECT_FALSE(Core::IsInitialized());
  const std::vector<std::string> expected = {"start C", "start B", "start A", "start L",
                                             "stop L",  "stop A",  "stop B",  "stop C"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(FacadeFixture, CyclicDependencyFailsTheStartUp) {
  // Deriving local types gives each its own type name, which the two declarations use to point at
  // each other.
  struct First : Recorded<'1'> {};
  struct Second : Recorded<'2'> {};
  Core::RegisterService<First>(After({TypeName<Second>()}));
  Core::RegisterService<Second>(After({TypeName<First>()}));
  Use({TypeName<First>(), TypeName<Second>()});
  int failed = 0;
  int token = Core::InitializationFailed.Subscribe([&failed] { ++failed; });
  EXPECT_EQ(Start(), false);
  Core::InitializationFailed.Unsubscribe(token);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(Core::IsInitialized());
  // An empty journal shows that the cycle is found before any service is started, so nothing has
  // to be stopped.
  EXPECT_TRUE(Journal().empty());
}

TEST_F(FacadeFixture, FailedServiceEndsTheStartUpUnlessItsFailureIsIgnored) {
  struct Case {
    bool failCore;
    bool ignored;
    bool success;
    std::vector<std::string> journal;
  };
  // The failing service has no "stop" entry even when the start-up ends, because only services
  // that did start are stopped. When the failure is tolerated, B still starts although its
  // predecessor F failed.
  const Case cases[] = {
      {true, false, false, {"start A", "start F", "stop A"}},  // the started one is stopped
      {true, true, true, {"start A", "start F", "start B"}},
      {false, false, true, {"start A", "start F", "start B"}},
  };
  for (const Case& c : cases) {
    Core::ShutDown(true);
    Journal().clear();
    // The name carries its own quotes, so a row without an ignored type yields the valid empty
    // array [] and not [""].
    std::string ignored = c.ignored ? "\"" + TypeName<Failing>() + "\"" : "";
    WriteDocument(R"({"servicesFacade": {"ignoredInitializationFailureTypes": [)" + ignored +
                  "]}}");
    Core::RegisterService<ServiceA>();
    // Registering the type again replaces its earlier declarations; otherwise the third row, with
    // false, would still run with the true of the rows before it.
    Core::RegisterService<Failing>(After({TypeName<ServiceA>()}, {}, c.failCore));
    Core::RegisterService<ServiceB>(After({TypeName<Failing>()}));
    Use({TypeName<ServiceA>(), TypeName<Failing>(), TypeName<ServiceB>()});
    EXPECT_EQ(Start(), c.success) << c.failCore << c.ignored;
    EXPECT_EQ(Journal(), c.journal) << c.failCore << c.ignored;
  }
}

// The counterpart to the missing predecessor that is tolerated above: a missing required service
// fails the start-up, and does so before the dependent service is started.
TEST_F(FacadeFixture, MissingRequiredServiceFailsTheStartUp) {
  Core::RegisterService<ServiceA>(After({}, {"Facade.Tests.NotThere"}));
  Use({TypeName<ServiceA>()});
  EXPECT_EQ(Start(), false);
  EXPECT_TRUE(Journal().empty());
}

namespace Facade::Tests {
class IWidgetService : public virtual Talvane::ICoreServiceBase {};
class WidgetService : public IWidgetService, public Talvane::CoreService {};
}  // namespace Facade::Tests

TEST_F(FacadeFixture, ContractSlotTakesTheNamedClassAndRefusesOthers) {
  // The first argument is the key looked up under "servicesConfig", and the second is the class
  // that fills the slot when the document names none.
  Core::RegisterServiceContract<IWidgetService>("widgetServiceType", TypeName<WidgetService>());
  // The last argument lists former names of the class, so a document that still says
  // "Old.WidgetService" finds it. The registrations are made once and outlast the ShutDown calls
  // in the loop.
  Core::RegisterService<WidgetService, IWidgetService>({}, {"Old.WidgetService"});
  Core::RegisterService<ServiceA>();
  struct Case {
    std::string named;
    bool success;
  };
  // An empty name falls back to the default class. ServiceA is registered but does not implement
  // the contract, and "No.Such" is not registered at all; both must fail the start-up and leave
  // the slot empty.
  for (const Case& c : {Case{"", true}, Case{"Old.WidgetService", true},
                        Case{TypeName<ServiceA>(), false}, Case{"No.Such", false}}) {
    Core::ShutDown(true);
    WriteDocument(std::string(R"({"servicesFacade": {"servicesConfig": {"widgetServiceType": ")") +
                  c.named + "\"}}}");
    Use({TypeName<IWidgetService>(), TypeName<WidgetService>()});
    EXPECT_EQ(Start(), c.success) << c.named;
    EXPECT_EQ(Core::GetService<IWidgetService>() != nullptr, c.success) << c.named;
  }
}

TEST_F(FacadeFixture, DocumentWithoutFacadeNodeStartsAutomatically) {
  struct Case {
    const char* document;
    bool starts;
  };
  for (const Case& c :
       {Case{"{}", true},
        Case{R"({"servicesFacade": {"initializeCoreAutomatically": false}})", false}}) {
    Core::ShutDown(true);
    WriteDocument(c.document);
    Core::RegisterService<ServiceC>();
    Use({TypeName<ServiceC>()});
    // This call takes no callback, so the outcome is read from the core's state. An absent facade
    // node counts as permission to start; only an explicit false holds it back.
    Core::InitializeAutomatically();
    EXPECT_EQ(Core::IsInitialized(), c.starts) << c.document;
  }
}

TEST_F(FacadeFixture, RepeatedStartsAndStopsOnlyWarn) {
  Core::RegisterService<ServiceC>();
  Use({TypeName<ServiceC>()});
  EXPECT_EQ(Start(), true);
  // Start cleared its result beforehand, so no value here means that the second call never ran the
  // callback.
  EXPECT_EQ(Start(), std::nullopt);  // already initialised: nothing happens
  Core::Deinitialize();
  bool called = false;
  Core::Deinitialize([&called] { called = true; });  // not initialised: the callback runs at once
  EXPECT_TRUE(called);
  // One entry of each kind proves that the repeated calls did not reach the service again.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"start C", "stop C"}));
}

// The boot's start with the shipped document: the logger configurator and the frame host
// fill their slots, and the logger now follows the "logger" node.
TEST(CoreBoot, ShippedDocumentStartsTheCoreServices) {
  // There is no fixture here, so the test prepares the shared state itself and undoes it at the
  // end. The store and the directory are locals and must outlive the core that uses them.
  auto prefs = rampline::engine::MakeMemoryPreferenceStore();
  TempDirectory data;
  Talvane::CoreEnvironment environment;
  environment.preferences = prefs.get();
  environment.paths.persistentDataPath = data.Path();
  environment.paths.streamingAssetsPath = RAMPLINE_CONTENT_DIR;
  environment.shippedConfigPath = std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json";
  Talvane::ConfigTools::Reset();
  Talvane::ConfigTools::SetExpectedHash(Talvane::ConfigTools::BuildExpectedHash());
  // Each contract is listed beside the class that fills it.
  Core::SetServiceTypes(
      std::vector<std::string>{"Talvane.LoggerConfigurator.ILoggerConfiguratorService",
                               "Talvane.LoggerConfigurator.LoggerConfiguratorService",
                               "Talvane.IFrameHostService", "Talvane.FrameHostService"});
  std::optional<bool> result;
  // This overload takes the whole environment, so the separate setters used by the fixture are not
  // needed. The listed services answer synchronously, which is why the result can be checked on
  // the next line.
  Core::Initialize(environment, [&result](bool success) { result = success; });
  EXPECT_EQ(result, true);
  auto configurator =
      Core::LoggerConfigurator<Talvane::LoggerConfigurator::ILoggerConfiguratorService>();
  ASSERT_NE(configurator, nullptr);
  // The logger reads the very node a remote patch of the loaded document updates.
  EXPECT_EQ(configurator->LoggerOutputConfig(),
            Core::Config()->GetNode<Talvane::LoggerConfigurator::LoggerConfiguratorConfigNode>());
  EXPECT_NE(Core::FrameHost<Talvane::IFrameHostService>(), nullptr);
  EXPECT_TRUE(Talvane::Exceptions::ThrowExceptions());  // "diagnostics" of the document
  // The device build lets warnings and errors through only.
  EXPECT_FALSE(Talvane::Log::CanDisplayLog(Talvane::Severity::Info));
  EXPECT_TRUE(Talvane::Log::CanDisplayLog(Talvane::Severity::Warning));

  Core::ShutDown(true);
  // The core no longer hands out the configurator, so the clean-up below relies on the pointer
  // fetched before the shut-down.
  EXPECT_EQ(Core::LoggerConfigurator(), nullptr);
  // Back to the built-in configuration for the tests that follow.
  Talvane::Log::RemoveConfig(configurator->LoggerOutputConfig());
  EXPECT_TRUE(Talvane::Log::CanDisplayLog(Talvane::Severity::Info));
  Core::SetServiceTypes(std::nullopt);
  // The store is a local of this test, so its pointer is withdrawn before it is destroyed.
  Talvane::ConfigTools::SetPreferenceStore(nullptr);
  Talvane::ConfigTools::Reset();
  Talvane::Exceptions::SetThrowExceptions(false);
}
