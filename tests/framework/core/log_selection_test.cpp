// The log chosen on the command line: levels and category lists parse or are refused
// with one line, the logger node takes the selection over its stored settings, and the
// engine's plain lines keep to the chosen level while the framework's filtered ones pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/LogSelection.h"
#include "framework/core/Logger.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "framework/core/ReflectionUtility.h"

using namespace Talvane::FilteredLogger;
using Talvane::LoggerConfigurator::LoggerConfiguratorConfigNode;
using Talvane::LoggerConfigurator::StoredCategoryConfig;

namespace {

class SelectionCapture : public ILoggerOutput {
 public:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  void Log(std::string_view message, std::uint32_t, Severity, const LogContext&) override {
    Lines().emplace_back(message);
  }
  void Log(std::string_view message, std::uint32_t, Severity) override {
    Lines().emplace_back(message);
  }
};

// Leaves the process-wide selection empty again however the test ends.
struct SelectionReset {
  ~SelectionReset() { LoggerConfiguratorConfigNode::SetCommandLineSelection({}); }
};

}  // namespace

// Callers whose dotted names the rules below name.
namespace Talvane::CrossPromo {
struct SelectionTestCaller {
  static void Say(Logger& logger, Severity severity) { logger.Log("crosspromo", 0, severity); }
};
}  // namespace Talvane::CrossPromo
namespace Talvane::Localization {
struct SelectionTestCaller {
  static void Say(Logger& logger, Severity severity) { logger.Log("localization", 0, severity); }
};
}  // namespace Talvane::Localization
namespace rampline::sdk {
struct SelectionTestCaller {
  static void Say(Logger& logger, Severity severity) { logger.Log("sdk", 0, severity); }
};
}  // namespace rampline::sdk

TEST(LogSelection, LevelsAndCategoryListsParseOrSayWhatIsWrong) {
  EXPECT_EQ(ParseLogLevel("info"), Severity::Info | Severity::Warning | Severity::Error);
  EXPECT_EQ(ParseLogLevel("warning"), Severity::Warning | Severity::Error);
  EXPECT_EQ(ParseLogLevel("error"), Severity::Error);
  EXPECT_EQ(ParseLogLevel("none"), Severity::None);
  EXPECT_FALSE(ParseLogLevel("Info"));
  EXPECT_FALSE(ParseLogLevel(""));

  std::vector<CategoryConfig> rules;
  ASSERT_EQ(ParseLogFilter("Talvane.CrossPromo,Talvane.Assets=error,rampline=none", rules), "");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].category, "Talvane.CrossPromo");
  EXPECT_EQ(rules[0].logTypeFilter, *ParseLogLevel("info"));
  EXPECT_EQ(rules[1].logTypeFilter, Severity::Error);
  EXPECT_EQ(rules[2].logTypeFilter, Severity::None);

  struct Bad {
    const char* filter;
    const char* part;
  };
  for (const Bad& bad :
       {Bad{"", "at least one"}, Bad{"Talvane..X", "not a dotted"}, Bad{"A,,B", "not a dotted"},
        Bad{".A", "not a dotted"}, Bad{"A=loud", "level 'loud'"}, Bad{"A,A=error", "twice"}}) {
    std::vector<CategoryConfig> untouched{{"Kept", Severity::Error, 0}};
    const std::string error = ParseLogFilter(bad.filter, untouched);
    EXPECT_NE(error.find(bad.part), std::string::npos) << bad.filter << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(untouched.size(), 1u) << bad.filter;
  }
}

// The stored node lets warnings and errors through; the command line asks for warnings
// and up everywhere, cross-promotion in full and localization silenced, and its rule for
// cross-promotion outranks a stored one for the same category.
TEST(LogSelection, CommandLineOutranksTheStoredNode) {
  SelectionReset reset;
  static const Talvane::TypeInfo* type =
      &Talvane::ReflectionUtility::Register<SelectionCapture, ILoggerOutput>();
  struct Case {
    const char* name;
    LogSelection selection;
    std::vector<std::string> expected;  // of the six lines below, in order
  };
  std::vector<CategoryConfig> rules;
  ASSERT_EQ(ParseLogFilter("Talvane.CrossPromo,Talvane.Localization=none", rules), "");
  const Case cases[] = {
      {"no selection: the stored node", {}, {"localization", "sdk"}},
      {"level info, the stored rule still holds",
       {ParseLogLevel("info"), {}},
       {"localization", "localization", "sdk", "sdk"}},
      {"level error", {ParseLogLevel("error"), {}}, {}},
      {"categories at the stored level", {{}, rules}, {"crosspromo", "crosspromo", "sdk"}},
      {"categories over level error",
       {ParseLogLevel("error"), rules},
       {"crosspromo", "crosspromo"}},
  };
  for (const Case& c : cases) {
    LoggerConfiguratorConfigNode::SetCommandLineSelection(c.selection);
    auto node = std::make_shared<LoggerConfiguratorConfigNode>();
    node->releaseBuildFilterSettings.SetOutputProviderType(*type);
    StoredCategoryConfig storedErrorsOnly;
    storedErrorsOnly.category = "Talvane.CrossPromo";
    storedErrorsOnly.logTypeFilter = Severity::Error;
    node->customCategories.push_back(storedErrorsOnly);
    Logger logger;
    logger.SetAutogenerateCategories(true);
    logger.AddConfig(node);
    SelectionCapture::Lines().clear();
    // Info then warning from each caller; errors are left out, every case keeps them.
    for (Severity severity : {Severity::Info, Severity::Warning}) {
      Talvane::CrossPromo::SelectionTestCaller::Say(logger, severity);
    }
    for (Severity severity : {Severity::Info, Severity::Warning}) {
      Talvane::Localization::SelectionTestCaller::Say(logger, severity);
    }
    for (Severity severity : {Severity::Info, Severity::Warning}) {
      rampline::sdk::SelectionTestCaller::Say(logger, severity);
    }
    EXPECT_EQ(SelectionCapture::Lines(), c.expected) << c.name;
  }
}

TEST(LogSelection, EnginePlainLinesKeepToTheLevelFilteredLinesPass) {
  using rampline::engine::EngineLog;
  using rampline::engine::LogLevel;
  struct Reset {
    ~Reset() { EngineLog::SetLowestEchoed(LogLevel::Info); }
  } reset;
  EngineLog::SetLowestEchoed(LogLevel::Warning);
  testing::internal::CaptureStderr();
  EngineLog::Info("plain info");
  EngineLog::Warning("plain warning");
  EngineLog::WriteFiltered(LogLevel::Info, "chosen info", {});
  EngineLog::SetLowestEchoed(std::nullopt);
  EngineLog::Error("plain error");
  const std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed, "warning: plain warning\nchosen info\n");
}
