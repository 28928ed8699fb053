/*
 * Filters log messages and passes them to the outputs whose configuration accepts them. A log call
 * tests its severity against a combined mask, takes the current snapshot, and for each accepting
 * configuration makes the text and calls the output. Configuration changes run under writeMutex_:
 * they copy the published list, edit the copy and publish a new snapshot, so a published one is
 * never modified. Preparing a configuration sorts its rules deepest first, and the filter depends
 * on that order because the first matching rule decides.
 */
#include "framework/core/Logger.h"

#include <cxxabi.h>

#include <algorithm>
#include <utility>

#include "framework/core/LoggerOutputInitializer.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/TypeName.h"

namespace Talvane::FilteredLogger {

// __cxa_demangle returns a malloc'ed buffer, hence the std::free deleter. When demangling fails,
// the raw type name is used instead.
std::string RuntimeTypeName(const void*, const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return DottedName(status == 0 && demangled ? demangled.get() : type.name());
}

DefaultOutputConfig::DefaultOutputConfig() {
  Output::RegisterOutputTypes();
  outputProviderType_ = ReflectionUtility::GetType<Output::EngineOutput>();
}

namespace {

// The number of parts in a dotted name: "A.B.C" has two dots, so its depth is 3.
std::size_t Depth(const std::string& category) {
  return static_cast<std::size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

}  // namespace

// Cuts the name before each dot, shortest prefix first, then adds the whole name. An empty name
// gives an empty list, which Accepts treats as having no categories.
std::vector<std::string> Logger::CategoriesOf(std::string_view dottedName) {
  std::vector<std::string> categories;
  if (dottedName.empty()) return categories;
  for (std::size_t i = 0; i < dottedName.size(); ++i) {
    if (dottedName[i] == '.') categories.emplace_back(dottedName.substr(0, i));
  }
  categories.emplace_back(dottedName);
  return categories;
}

// initializer_ is the last member declared, so the others are already constructed when it receives
// *this. This first Publish finds no older snapshot, so the default configuration stays null.
Logger::Logger() : initializer_(std::make_unique<LoggerOutputInitializer>(*this)) {
  std::lock_guard lock(writeMutex_);
  builtIn_ = ProcessConfig(std::make_shared<DefaultOutputConfig>(), {});
  Publish({builtIn_}, false);
}

// Defined here because the header only forward-declares LoggerOutputInitializer, and unique_ptr
// needs the complete type to delete it.
Logger::~Logger() = default;

// The returned pointer keeps its snapshot alive, so callers can walk the list after the lock is
// gone, even if a new one is published meanwhile.
std::shared_ptr<const Logger::Snapshot> Logger::LoadSnapshot() const {
  std::lock_guard lock(snapshotMutex_);
  return snapshot_;
}

void Logger::StoreSnapshot(std::shared_ptr<const Snapshot> snapshot) {
  std::shared_ptr<const Snapshot> old;
  {
    std::lock_guard lock(snapshotMutex_);
    old = std::exchange(snapshot_, std::move(snapshot));
  }
  // The old list is released outside the lock; readers still holding it keep it alive.
}

void Logger::LoadOutputsConfigs() {
  LoadOutputsConfigs(LoggerOutputInitializer::GetOutputLoaders());
}

void Logger::LoadOutputsConfigs(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders) {
  initializer_->LoadOutputsConfigs(std::move(loaders));
}

void Logger::AddLoader(std::unique_ptr<ILoggerOutputConfigLoader> loader) {
  initializer_->AddLoader(std::move(loader));
}

// Decides in order: the severity mask, then the deepest rule that names one of the caller's
// categories. That rule alone counts. With rules A.B (errors only) and A (info and up), an info
// message from A.B.C is rejected by A.B, and A is not consulted. Minimum priority matters only
// inside a matching rule.
bool Logger::Accepts(const OutputConfiguration* configuration, std::uint32_t priority,
                     Severity severity, LogCategories& categories, bool& generated,
                     const CallerLocation& caller) const {
  if (configuration == nullptr) return true;
  if (!Any(severity & configuration->typeFilter)) return false;
  if (configuration->sortedCategories.empty()) return true;
  // Names are generated only when a configuration with rules is reached. The result is stored in
  // the caller's variable, so later configurations in the same call reuse it.
  if (!categories && !generated && AutogenerateCategories()) {
    generated = true;  // at most once per log call
    std::string name = DottedFunctionName(caller.function_name());
    if (!name.empty()) categories = CategoriesOf(name);
  }
  // With no categories given or generated, the rules cannot apply and the severity mask alone has
  // decided.
  if (!categories || categories->empty()) return true;
  for (const CategoryConfig& rule : configuration->sortedCategories) {
    if (std::find(categories->begin(), categories->end(), rule.category) == categories->end()) {
      continue;
    }
    return Any(severity & rule.logTypeFilter) && priority >= rule.minimumPriority;
  }
  // No rule names this caller, so passing the severity mask is enough.
  return true;
}

namespace {

// The text of a message is built into one buffer per thread; a log call made while
// another is being written on the same thread (an output that logs) gets its own.
class ScratchText {
 public:
  // The outermost object on a thread borrows the shared buffer. A nested one sees a depth above
  // zero and uses its own string, so it cannot overwrite text an outer output is still reading.
  ScratchText() : text_(depth_ == 0 ? shared_ : own_) {
    ++depth_;
    text_.clear();
  }
  ~ScratchText() {
    --depth_;
    // clear() keeps capacity, so after one very long message the thread would hold that memory.
    // Above 16 KiB the buffer is swapped away; smaller ones are kept for reuse.
    if (text_.capacity() > kKeptCapacity) std::string().swap(text_);
  }
  ScratchText(const ScratchText&) = delete;
  ScratchText& operator=(const ScratchText&) = delete;
  std::string& Text() { return text_; }

 private:
  static constexpr std::size_t kKeptCapacity = 16 * 1024;
  static thread_local std::string shared_;
  static thread_local int depth_;
  std::string own_;
  std::string& text_;
};

thread_local std::string ScratchText::shared_;
thread_local int ScratchText::depth_ = 0;

}  // namespace

// `produce(scratch)` answers the message's text, writing into `scratch` when it must.
template <class Produce>
void Logger::Dispatch(Produce&& produce, std::uint32_t priority, Severity severity,
                      const LogContext* context, const CallerLocation& caller) {
  if (!MayAccept(severity)) return;
  std::shared_ptr<const Snapshot> snapshot = LoadSnapshot();
  // No snapshot exists until the constructor's first Publish.
  if (!snapshot) return;
  LogCategories categories;
  bool generated = false;
  std::optional<ScratchText> scratch;
  // The loop walks the snapshot taken above, so a configuration change made during the call, even
  // by an output, affects only later calls.
  for (const auto& configuration : snapshot->list) {
    if (!Accepts(configuration.get(), priority, severity, categories, generated, caller)) continue;
    // A configuration whose config names no output type has no output.
    if (!configuration->output) continue;
    if (!scratch) scratch.emplace();
    // The text is made again for each accepting output, so a builder runs twice when two outputs
    // accept. Clearing first matters for producers that append: the second output would otherwise
    // receive the message twice.
    scratch->Text().clear();
    std::string_view text = produce(scratch->Text());
    if (context != nullptr) {
      configuration->output->Log(text, priority, severity, *context);
    } else {
      configuration->output->Log(text, priority, severity);
    }
  }
}

// The given view is passed through without a copy, leaving the scratch buffer unused.
void Logger::Log(std::string_view message, std::uint32_t priority, Severity severity,
                 const LogContext* context, CallerLocation caller) {
  Dispatch([message](std::string&) { return message; }, priority, severity, context, caller);
}

void Logger::Log(MessageBuilder builder, std::uint32_t priority, Severity severity,
                 const LogContext* context, CallerLocation caller) {
  Dispatch(
      [&builder](std::string& scratch) -> std::string_view {
        // The builder's string is moved into the scratch buffer so that the returned view outlives
        // this lambda and stays valid during the output's Log call.
        scratch = builder();
        return scratch;
      },
      priority, severity, context, caller);
}

void Logger::LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity,
                       const LogContext* context, CallerLocation caller) {
  Dispatch(
      [&args](std::string& scratch) -> std::string_view {
        args.AppendMessage(scratch);
        return scratch;
      },
      priority, severity, context, caller);
}

// The default configuration is null until the first published change, and Accepts lets everything
// through for null. Generated categories are left in the caller's variable, which can be passed
// again to save the work.
bool Logger::CanDisplayLog(std::uint32_t priority, Severity severity, LogCategories& categories,
                           CallerLocation caller) {
  auto snapshot = LoadSnapshot();
  bool generated = false;
  return Accepts(snapshot->defaultConfiguration.get(), priority, severity, categories, generated,
                 caller);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority,
                           Severity severity, LogCategories& categories, CallerLocation caller) {
  auto snapshot = LoadSnapshot();
  const OutputConfiguration* found = nullptr;
  for (const auto& configuration : snapshot->list) {
    if (configuration->config.get() == &config) {
      found = configuration.get();
      break;
    }
  }
  bool generated = false;
  return Accepts(found, priority, severity, categories, generated, caller);
}

// Turns a config into an immutable configuration, or answers null if that same object is already
// in the list. It must run before the new entry is published, so its warnings go to the outputs in
// use so far.
std::shared_ptr<const Logger::OutputConfiguration> Logger::ProcessConfig(
    const std::shared_ptr<ILoggerOutputConfig>& config,
    const std::vector<std::shared_ptr<const OutputConfiguration>>& list) {
  for (const auto& existing : list) {
    if (existing->config == config) {
      Log("You are trying to load already loaded config.", DefaultPriority, Severity::Warning);
      return nullptr;
    }
  }
  auto prepared = std::make_shared<OutputConfiguration>();
  prepared->config = config;
  prepared->typeFilter = config->TypeFilter();
  prepared->disableBuiltInOutput = config->DisableBuiltInOutput();
  prepared->outputProviderType = config->OutputProviderType();
  // Outputs of one class are shared between configurations.
  for (const auto& existing : list) {
    if (existing->outputProviderType == prepared->outputProviderType) {
      prepared->output = existing->output;
      break;
    }
  }
  // An output is created only when no listed configuration has one of this type.
  if (!prepared->output && prepared->outputProviderType != nullptr) {
    prepared->output = prepared->outputProviderType->CreateAs<ILoggerOutput>();
  }

  if (const std::vector<CategoryConfig>* categories = config->Categories()) {
    std::vector<CategoryConfig> sorted = *categories;
    // The sort must be stable: rules of equal depth keep the config's order, so of two rules for
    // one category the earlier is met first and kept. A, B.C, D becomes B.C, A, D.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CategoryConfig& a, const CategoryConfig& b) {
                       return Depth(a.category) > Depth(b.category);
                     });
    for (const CategoryConfig& rule : sorted) {
      auto same = [&rule](const CategoryConfig& other) { return other.category == rule.category; };
      bool seen =
          std::any_of(prepared->sortedCategories.begin(), prepared->sortedCategories.end(), same);
      if (!seen) prepared->sortedCategories.push_back(rule);
    }
    // Named in the order each category first appears, as the kept rules are.
    std::vector<std::string> duplicated;
    for (const CategoryConfig& kept : prepared->sortedCategories) {
      // Counts in the list that still holds the duplicates. Three rules for one category give 3,
      // yet the name is reported once because the outer loop runs over the kept rules.
      const auto rules =
          std::count_if(sorted.begin(), sorted.end(),
                        [&kept](const CategoryConfig& r) { return r.category == kept.category; });
      if (rules > 1) duplicated.push_back(kept.category);
    }
    if (!duplicated.empty()) {
      const ILoggerOutputConfig& source = *config;
      // The lambda captures locals by reference, which works because Log calls it before
      // returning, and only if an output accepts the warning.
      Log(
          [&] {
            std::string text =
                "Output config '" + RuntimeTypeName(source) + "' contains duplicate categories:\n";
            for (const std::string& name : duplicated) text += name + "\n";
            text +=
                "First found category will be used and duplicates will be removed. Remove "
                "duplicates from config to get rid of this warning.";
            return text;
          },
          DefaultPriority, Severity::Warning);
    }
  }
  return prepared;
}

// Builds and installs a new snapshot; callers hold writeMutex_. When the default is recomputed, it
// is the first listed configuration that disables the built-in output, or the built-in one if none
// does. Otherwise the previous default is carried over.
void Logger::Publish(std::vector<std::shared_ptr<const OutputConfiguration>> list,
                     bool recomputeDefault) {
  auto snapshot = std::make_shared<Snapshot>();
  std::int32_t mask = 0;
  for (const auto& configuration : list) {
    mask |= static_cast<std::int32_t>(configuration->typeFilter);
  }
  if (recomputeDefault) {
    snapshot->defaultConfiguration = builtIn_;
    for (const auto& configuration : list) {
      if (configuration->disableBuiltInOutput) {
        snapshot->defaultConfiguration = configuration;
        break;
      }
    }
  } else if (auto old = LoadSnapshot()) {
    snapshot->defaultConfiguration = old->defaultConfiguration;
  }
  snapshot->list = std::move(list);
  // Widen the quick mask before publishing and narrow it after, so a concurrent call
  // never rejects a message that the published list would accept.
  unionMask_.fetch_or(mask);
  StoreSnapshot(std::move(snapshot));
  unionMask_.store(mask);
}

void Logger::AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
  if (!config) return;
  std::lock_guard lock(writeMutex_);
  // A copy, since the published list must not change under its readers.
  auto list = LoadSnapshot()->list;
  auto prepared = ProcessConfig(config, list);
  if (!prepared) return;
  // The built-in entry is removed only after preparation, so a new config with the same output
  // type has already taken over its output object.
  if (prepared->disableBuiltInOutput) {
    list.erase(std::remove(list.begin(), list.end(), builtIn_), list.end());
  }
  list.push_back(std::move(prepared));
  Publish(std::move(list), true);
}

void Logger::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
  if (!config) return;
  std::lock_guard lock(writeMutex_);
  auto list = LoadSnapshot()->list;
  auto it = std::find_if(list.begin(), list.end(),
                         [&config](const auto& existing) { return existing->config == config; });
  if (it == list.end()) return;
  bool disabledBuiltIn = (*it)->disableBuiltInOutput;
  list.erase(it);
  // The built-in output returns only when the last configuration disabling it goes. With two such
  // configurations, removing one leaves it out.
  if (disabledBuiltIn && std::none_of(list.begin(), list.end(), [](const auto& existing) {
        return existing->disableBuiltInOutput;
      })) {
    list.push_back(builtIn_);
  }
  Publish(std::move(list), true);
}

std::vector<std::shared_ptr<const Logger::OutputConfiguration>> Logger::OutputConfigurations()
    const {
  return LoadSnapshot()->list;
}

// Null until the first change is published by AddConfig or RemoveConfig.
std::shared_ptr<const Logger::OutputConfiguration> Logger::DefaultOutputConfiguration() const {
  return LoadSnapshot()->defaultConfiguration;
}

}  // namespace Talvane::FilteredLogger
