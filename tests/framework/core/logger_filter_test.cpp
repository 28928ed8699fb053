// Filtering of the logger: severity masks, category rules by depth and priority,
// several outputs, deferred message text and the built-in engine output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"

using namespace Talvane::FilteredLogger;

namespace {

// Keeps its own copy of the text, because the output is handed a string_view that need not stay
// valid after the call.
struct Line {
  std::string text;
  Severity severity;
  std::uint32_t priority;
};

// Two output classes, so two configurations get two outputs (one class is one output).
template <int N>
class CaptureOutput : public ILoggerOutput {
 public:
  // The logger is given a type, not an instance, so the tests cannot reach the output object. The
  // lines are static per N, which keeps the two outputs apart but carries lines over from test to
  // test.
  static std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
  }
  // Both overloads record alike, so a test need not know which one the logger picks.
  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext&) override {
    Lines().push_back({std::string(message), severity, priority});
  }
  void Log(std::string_view message, std::uint32_t priority, Severity severity) override {
    Lines().push_back({std::string(message), severity, priority});
  }
};
using OutputA = CaptureOutput<1>;
using OutputB = CaptureOutput<2>;

// A configuration with fixed answers. hasRules false makes Categories return null, which stands
// for having no rule list, as opposed to an empty list.
class TestConfig : public ILoggerOutputConfig {
 public:
  // The built-in output is disabled by default, so that only the capture outputs receive lines
  // unless a test asks otherwise.
  TestConfig(const Talvane::TypeInfo* output, Severity filter, std::vector<CategoryConfig> rules,
             bool disableBuiltIn = true, bool hasRules = true)
      : output_(output),
        filter_(filter),
        rules_(std::move(rules)),
        disableBuiltIn_(disableBuiltIn),
        hasRules_(hasRules) {}
  // The pointer leads into this object and is valid only as long as the configuration lives; the
  // tests hand it over as a shared_ptr.
  const std::vector<CategoryConfig>* Categories() override { return hasRules_ ? &rules_ : nullptr; }
  Severity TypeFilter() const override { return filter_; }
  const Talvane::TypeInfo* OutputProviderType() const override { return output_; }
  bool DisableBuiltInOutput() const override { return disableBuiltIn_; }

 private:
  const Talvane::TypeInfo* output_;
  Severity filter_;
  std::vector<CategoryConfig> rules_;
  bool disableBuiltIn_;
  bool hasRules_;
};

const Talvane::TypeInfo* TypeA() {
  // The local static registers the class on the first call and returns the same type pointer
  // afterwards.
  static auto* type = &Talvane::ReflectionUtility::Register<OutputA, ILoggerOutput>();
  return type;
}
const Talvane::TypeInfo* TypeB() {
  static auto* type = &Talvane::ReflectionUtility::Register<OutputB, ILoggerOutput>();
  return type;
}

// Records what the engine's log receives while alive.
class EngineLines {
 public:
  // The handler refers to this object, so the object must not be moved or copied while subscribed.
  // Its lifetime sets which lines are collected, and some tests limit it with a block.
  EngineLines() {
    token_ = rampline::engine::EngineLog::Subscribe(
        [this](const rampline::engine::LogEntry& entry) { entries.push_back(entry); });
  }
  ~EngineLines() { rampline::engine::EngineLog::Unsubscribe(token_); }
  std::vector<rampline::engine::LogEntry> entries;

 private:
  int token_;
};

// Has to run after setup and before the calls under test, because the captured lines outlive every
// logger.
void ClearCaptures() {
  OutputA::Lines().clear();
  OutputB::Lines().clear();
}

}  // namespace

// Callers with known dotted names: A.B.C.D and the namespace-less Bare.Go.
namespace A::B {
// The logger derives categories from the calling function's name, so the namespaces, the struct
// and the function name are test data. A call from here has the categories A, A.B, A.B.C and
// A.B.C.D, and renaming any part changes which rules match.
struct C {
  static void D(Logger& logger, Severity severity, std::uint32_t priority) {
    logger.Log("from A.B.C.D", priority, severity);
  }
};
}  // namespace A::B
// Without a namespace the type name itself is the first category, giving Bare and Bare.Go.
struct Bare {
  static void Go(Logger& logger, Severity severity) { logger.Log("from Bare", 0, severity); }
};

TEST(LoggerFilter, SeverityMasksRulesDepthAndPriority) {
  TypeA();
  // The last field of a rule is the lowest priority it accepts, and the middle one is its severity
  // mask.
  const CategoryConfig errorsOnlyA{"A", Severity::Error, 0};
  const CategoryConfig allAB{"A.B", kAcceptAllMask, 0};
  const CategoryConfig priority5{"A.B.C", kAcceptAllMask, 5};
  const CategoryConfig errorsOnlyBare{"Bare", Severity::Error, 0};
  struct Case {
    const char* name;
    Severity filter;
    std::vector<CategoryConfig> rules;
    bool bare;  // log from Bare.Go instead of A.B.C.D
    Severity severity;
    std::uint32_t priority;
    bool accepted;
  };
  // For a call from A.B.C.D the deepest matching rule decides, so A.B accepting everything wins
  // over A accepting errors only. With priority 4 both rules stand against the line: 4 is below
  // the minimum of 5, and A would pass errors only. With priority 5 the deeper rule accepts it. A
  // rule for X.Y matches no category of the caller, so the output's own mask is all that counts.
  const Case cases[] = {
      {"no rules, any priority", kAcceptAllMask, {}, false, Severity::Info, 99, true},
      {"mask 6 drops info", static_cast<Severity>(6), {}, false, Severity::Info, 0, false},
      {"mask 6 keeps warning", static_cast<Severity>(6), {}, false, Severity::Warning, 0, true},
      {"shallow rule alone", kAcceptAllMask, {errorsOnlyA}, false, Severity::Info, 0, false},
      {"deeper rule found first",
       kAcceptAllMask,
       {errorsOnlyA, allAB},
       false,
       Severity::Info,
       0,
       true},
      {"priority below minimum",
       kAcceptAllMask,
       {errorsOnlyA, priority5},
       false,
       Severity::Info,
       4,
       false},
      {"priority at minimum",
       kAcceptAllMask,
       {errorsOnlyA, priority5},
       false,
       Severity::Info,
       5,
       true},
      {"bare type matched by its rule",
       kAcceptAllMask,
       {errorsOnlyBare},
       true,
       Severity::Info,
       0,
       false},
      {"bare type passes other rules",
       kAcceptAllMask,
       {errorsOnlyA},
       true,
       Severity::Info,
       0,
       true},
      {"no matching rule accepts",
       kAcceptAllMask,
       {CategoryConfig{"X.Y", Severity::None, 0}},
       false,
       Severity::Info,
       0,
       true},
  };
  for (const Case& c : cases) {
    // A fresh logger per case keeps the configurations of earlier cases from receiving the line
    // too.
    Logger logger;
    logger.SetAutogenerateCategories(true);
    logger.AddConfig(std::make_shared<TestConfig>(TypeA(), c.filter, c.rules));
    ClearCaptures();
    if (c.bare) {
      Bare::Go(logger, c.severity);
    } else {
      A::B::C::D(logger, c.severity, c.priority);
    }
    EXPECT_EQ(OutputA::Lines().size(), c.accepted ? 1u : 0u) << c.name;
  }
}

TEST(LoggerFilter, RulesIgnoredWithoutAutogeneratedCategories) {
  Logger logger;
  logger.SetAutogenerateCategories(false);
  // The rule for A would silence the caller entirely. The line arrives because, without generated
  // categories, there is nothing to match a rule against and only the type filter applies.
  logger.AddConfig(std::make_shared<TestConfig>(
      TypeA(), kAcceptAllMask, std::vector<CategoryConfig>{{"A", Severity::None, 0}}));
  ClearCaptures();
  A::B::C::D(logger, Severity::Info, 0);
  EXPECT_EQ(OutputA::Lines().size(), 1u);
}

TEST(LoggerFilter, DuplicateCategoriesWarnOnceAndFirstRuleWins) {
  Logger logger;
  logger.SetAutogenerateCategories(true);
  // The warning goes through the logger itself: collect it on an all-accepting output.
  logger.AddConfig(
      std::make_shared<TestConfig>(TypeB(), kAcceptAllMask, std::vector<CategoryConfig>{}, false));
  // Clears after the first configuration is loaded, so what is counted below comes from loading
  // the second one.
  ClearCaptures();
  logger.AddConfig(
      std::make_shared<TestConfig>(TypeA(), kAcceptAllMask,
                                   std::vector<CategoryConfig>{{"A.B", Severity::Error, 0},
                                                               {"A.C", kAcceptAllMask, 0},
                                                               {"A.C", kAcceptAllMask, 0},
                                                               {"A.B", kAcceptAllMask, 0}}));
  // Two categories are repeated, yet they are reported together in a single warning.
  ASSERT_EQ(OutputB::Lines().size(), 1u);
  const std::string& warning = OutputB::Lines()[0].text;
  EXPECT_EQ(OutputB::Lines()[0].severity, Severity::Warning);
  // Named in the order each first appears (A.B before A.C), whatever order the repeats come in.
  EXPECT_NE(
      warning.find("contains duplicate categories:\nA.B\nA.C\nFirst found category will be used"),
      std::string::npos)
      << warning;
  // The four rules shrink to two, one for each distinct category.
  ASSERT_EQ(logger.OutputConfigurations().back()->sortedCategories.size(), 2u);
  ClearCaptures();
  // The first A.B rule passes errors only and the last one passes everything. The information line
  // vanishes, so the first one was kept.
  A::B::C::D(logger, Severity::Info, 0);
  EXPECT_TRUE(OutputA::Lines().empty());
}

TEST(LoggerFilter, TwoOutputsAndBuilderRunsOncePerAcceptingOutput) {
  Logger logger;
  // This output takes information lines alone, while the next one takes all severities, so each
  // severity reaches a different number of outputs.
  logger.AddConfig(std::make_shared<TestConfig>(TypeA(), Severity::Info,
                                                std::vector<CategoryConfig>{}, true, false));
  logger.AddConfig(std::make_shared<TestConfig>(TypeB(), kAcceptAllMask,
                                                std::vector<CategoryConfig>{}, true, false));
  struct Case {
    Severity severity;
    int runs;
    std::size_t a, b;
  };
  // Info is accepted by both outputs and builds the text twice; Warning is accepted by the second
  // output alone and builds it once. Severity::None is accepted by neither, so the builder never
  // runs.
  for (const Case& c : {Case{Severity::Info, 2, 1, 1}, Case{Severity::Warning, 1, 0, 1},
                        Case{Severity::None, 0, 0, 0}}) {
    ClearCaptures();
    int runs = 0;
    // The text is passed as a function, so its cost is paid only when an output accepts the line.
    // The function runs again for each accepting output, so it should have no side effects that
    // matter.
    logger.Log(
        [&runs] {
          ++runs;
          return std::string("built");
        },
        0, c.severity);
    EXPECT_EQ(runs, c.runs) << static_cast<int>(c.severity);
    EXPECT_EQ(OutputA::Lines().size(), c.a);
    EXPECT_EQ(OutputB::Lines().size(), c.b);
  }
  EXPECT_EQ(OutputB::Lines().size(), 0u);
}

TEST(LoggerFilter, LoadingTheSameConfigTwiceWarnsAndKeepsTheList) {
  Logger logger;
  auto config = std::make_shared<TestConfig>(TypeA(), kAcceptAllMask, std::vector<CategoryConfig>{},
                                             false, false);
  logger.AddConfig(config);
  ClearCaptures();
  // The same shared_ptr is passed a second time; the refusal leaves the list as it was.
  logger.AddConfig(config);
  EXPECT_EQ(logger.OutputConfigurations().size(), 2u);  // built-in and the config
  // The warning goes through the logger's own outputs, and this configuration accepts everything,
  // so it can be read here.
  ASSERT_EQ(OutputA::Lines().size(), 1u);
  EXPECT_EQ(OutputA::Lines()[0].text, "You are trying to load already loaded config.");
}

TEST(LoggerFilter, RemovingTheDisablingConfigBringsBackTheEngineOutput) {
  Logger logger;
  // Mask 6 drops information lines, and the configuration switches the built-in output off, so
  // both effects can be told apart from the state before loading.
  auto config = std::make_shared<TestConfig>(TypeA(), static_cast<Severity>(6),
                                             std::vector<CategoryConfig>{}, true, false);
  {
    // The block ends the subscription, so each stage counts only its own engine lines.
    EngineLines engine;
    logger.Log("before", 0, Severity::Info);
    EXPECT_EQ(engine.entries.size(), 1u);
  }
  logger.AddConfig(config);
  // While the built-in output is disabled, the configuration that disabled it serves as the
  // default one.
  EXPECT_EQ(logger.DefaultOutputConfiguration()->config, config);
  LogCategories none;
  EXPECT_FALSE(logger.CanDisplayLog(0, Severity::Info, none));
  EXPECT_TRUE(logger.CanDisplayLog(0, Severity::Warning, none));
  {
    EngineLines engine;
    logger.Log("hidden", 0, Severity::Info);
    EXPECT_TRUE(engine.entries.empty());
  }
  logger.RemoveConfig(config);
  logger.RemoveConfig(config);  // not loaded any more: nothing happens
  // Once the disabling configuration is gone, the built-in one is the default again, including its
  // acceptance of information lines.
  EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInOutputConfiguration());
  EngineLines engine;
  for (Severity s : {Severity::Info, Severity::Warning, Severity::Error}) logger.Log("x", 0, s);
  ASSERT_EQ(engine.entries.size(), 3u);
  // The built-in output carries each severity over to the matching engine level, in the order of
  // the calls.
  EXPECT_EQ(engine.entries[0].level, rampline::engine::LogLevel::Info);
  EXPECT_EQ(engine.entries[1].level, rampline::engine::LogLevel::Warning);
  EXPECT_EQ(engine.entries[2].level, rampline::engine::LogLevel::Error);
}

TEST(LoggerFormat, PlaceholdersAndArgumentCounts) {
  struct Case {
    MessageArgs args;
    std::string expected;
  };
  // A FormatArg refers to its value instead of copying it, so these are named variables that
  // outlive the messages built from them.
  const int one = 1;
  const std::string two = "two";
  const double half = 0.5;
  const bool yes = true;
  const FormatArg many[] = {FormatArg(one), FormatArg(two), FormatArg(half), FormatArg(yes)};
  // With a count of 0 the text is returned untouched, so braces in a plain message are neither
  // parsed nor an error.
  MessageArgs bare{"keep {0} {braces}", {}, {}, {}, 0, {}};
  MessageArgs single{"value {0}!", FormatArg(one), {}, {}, 1, {}};
  // Placeholders may come in any order, and doubled braces turn into single ones: {{x}} becomes
  // {x}.
  MessageArgs three{"{2}|{1}|{0}|{{x}}", FormatArg(one), FormatArg(two), FormatArg(half), 3, {}};
  // The special count makes the message read the array instead of the three single slots. A width
  // of 5 pads "two" on the left and -5 pads it on the right, and a bool prints as "True".
  MessageArgs array{"{0} {1} {2} {3} [{1,5}] [{1,-5}]", {},  {}, {},
                    MessageArgs::kParametersArray,      many};
  // A count that fits none of the forms returns the text unformatted instead of throwing.
  MessageArgs unknownCount{"as is {0}", FormatArg(one), {}, {}, 9, {}};
  for (const Case& c :
       {Case{bare, "keep {0} {braces}"}, Case{single, "value 1!"}, Case{three, "0.5|two|1|{x}"},
        Case{array, "1 two 0.5 True [  two] [two  ]"}, Case{unknownCount, "as is {0}"}}) {
    EXPECT_EQ(c.args.GetMessage(), c.expected);
  }
  // One argument means that only {0} is valid. Building the object succeeds; the exception comes
  // when GetMessage formats the text.
  MessageArgs outOfRange{"{1}", FormatArg(one), {}, {}, 1, {}};
  EXPECT_THROW(outOfRange.GetMessage(), FormatException);
}

TEST(LoggerCategories, CallerNamesGiveDottedPrefixes) {
  struct Case {
    const char* signature;
    std::vector<std::string> categories;
  };
  // Return type, parameters, template arguments and the trailing "[with ...]" part are all left
  // out. A lambda counts as its enclosing function, and an anonymous namespace adds no category.
  // Each remaining part extends the prefix before it: A, A.B, A.B.C, A.B.C.D.
  const Case cases[] = {
      {"void A::B::C::D(int)", {"A", "A.B", "A.B.C", "A.B.C.D"}},
      {"static std::vector<int> Talvane::Box<T>::Get(const std::map<int, int>&) const [with T = "
       "int]",
       {"Talvane", "Talvane.Box", "Talvane.Box.Get"}},
      {"A::C::D()::<lambda()>", {"A", "A.C", "A.C.D"}},
      {"void {anonymous}::Helper::Run()", {"Helper", "Helper.Run"}},
      {"int main()", {"main"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Logger::CategoriesOf(Talvane::DottedFunctionName(c.signature)), c.categories)
        << c.signature;
  }
}

namespace {

// Logs again from inside its own output call, then records the text it was handed.
class ReentrantOutput : public ILoggerOutput {
 public:
  // The logger creates the output from its type, so the test cannot pass itself in through a
  // constructor. The returned reference lets the test set the target, which must happen before the
  // first "outer" message.
  static Logger*& Target() {
    static Logger* logger = nullptr;
    return logger;
  }
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext&) override {
    Log(message, priority, severity);
  }
  void Log(std::string_view message, std::uint32_t, Severity) override {
    // Only a message starting with "outer" logs again. The nested one starts with "inner", which
    // ends the recursion after one level.
    if (message.starts_with("outer")) {
      const int depth = 2;
      Target()->LogFormat({"inner {0}", FormatArg(depth), {}, {}, 1, {}}, 0, Severity::Info);
    }
    // Recorded after the nested call on purpose: if both messages shared one buffer, the view held
    // here would by now show the inner text.
    Seen().emplace_back(message);
  }
};

}  // namespace

TEST(LoggerFilter, OutputThatLogsDoesNotOverwriteTheTextItWasGiven) {
  Logger logger;
  ReentrantOutput::Target() = &logger;
  ReentrantOutput::Seen().clear();
  logger.AddConfig(std::make_shared<TestConfig>(
      &Talvane::ReflectionUtility::Register<ReentrantOutput, ILoggerOutput>(), kAcceptAllMask,
      std::vector<CategoryConfig>{}, true, false));
  const int one = 1;
  // The length puts the text on the heap rather than inside the string object, so reusing a shared
  // buffer would show up in what the outer call records.
  logger.LogFormat(
      {"outer {0} with a text longer than any small-string buffer", FormatArg(one), {}, {}, 1, {}},
      0, Severity::Info);
  // The inner message comes first because the nested call finishes before the outer one records
  // its own text.
  const std::vector<std::string> expected = {
      "inner 2", "outer 1 with a text longer than any small-string buffer"};
  EXPECT_EQ(ReentrantOutput::Seen(), expected);
}
