// The pieces the SDK stands on: context log forms, the reader's failure line with its
// trace, and the one UTF-8 codec.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/Utf8.h"

namespace {

using rampline::engine::EngineLog;
using rampline::engine::LogEntry;

struct EngineLines {
  EngineLines() {
    token = EngineLog::Subscribe([this](const LogEntry& e) { entries.push_back(e); });
  }
  ~EngineLines() { EngineLog::Unsubscribe(token); }
  std::vector<LogEntry> entries;
  int token = 0;
};

// The format forms with a context and no priority reach the engine's log with the
// context's name, like the forms with a priority.
TEST(LogContextForms, FormatWithoutPriorityKeepsTheContext) {
  Talvane::LogContext context{"Car", nullptr};
  EngineLines lines;
  const int seven = 7;
  const int eight = 8;  // format arguments refer to their values
  const Talvane::FilteredLogger::FormatArg array[] = {Talvane::FilteredLogger::FormatArg(seven),
                                                      Talvane::FilteredLogger::FormatArg(eight)};
  Talvane::Log::WarningFormat(context, "array {0} {1}",
                              std::span<const Talvane::FilteredLogger::FormatArg>(array));
  Talvane::Log::WarningFormat(context, "one {0}", 1);
  Talvane::Log::InfoFormat(context, "two {0} {1}", 1, 2);
  Talvane::Log::ErrorFormat(context, "three {0} {1} {2}", 1, 2, 3);
  Talvane::Log::WarningFormat(3u, context, "priority {0}", 4);
  const std::vector<std::string> expected = {"array 7 8", "one 1", "two 1 2", "three 1 2 3",
                                             "priority 4"};
  std::vector<std::string> messages;
  for (const LogEntry& e : lines.entries) {
    messages.push_back(e.message);
    EXPECT_EQ(e.context, "Car") << e.message;
  }
  EXPECT_EQ(messages, expected);
  lines.entries.clear();
  Talvane::Log::Warning("plain");
  ASSERT_EQ(lines.entries.size(), 1u);
  EXPECT_TRUE(lines.entries[0].context.empty());
}

struct ThrowingNode : Talvane::ConfigNode {
  static constexpr std::string_view ConfigKey = "throwing";
  int value = 5;
  void ReadFrom(const Talvane::PropertyTree&) override {
    value = 9;
    throw Talvane::InvalidOperationException("field 'value' is not a number");
  }
};

// A reader failure logs the reader's line with the failure and its trace, then the
// node's line naming the key; the node keeps its defaults.
TEST(ConfigNodeRead, ReaderFailureLogsItsTraceAndDefaults) {
  auto config = Talvane::ConfigTools::LoadConfig(
      std::optional<std::string>(R"({"throwing": {"value": "x"}})"));
  EngineLines lines;
  auto node = config->GetNode<ThrowingNode>();
  EXPECT_EQ(node->value, 5);
  ASSERT_EQ(lines.entries.size(), 2u);
  const std::string& reader = lines.entries[0].message;
  EXPECT_EQ(reader.rfind("Json deserialization exception.\n", 0), 0u) << reader;
  EXPECT_NE(reader.find("InvalidOperationException: field 'value' is not a number"),
            std::string::npos)
      << reader;
  EXPECT_NE(reader.find("\n  at "), std::string::npos) << reader;  // the trace
  const std::string& keyed = lines.entries[1].message;
  EXPECT_EQ(keyed.rfind("Error while deserializing config for key throwing:\n", 0), 0u);
  EXPECT_NE(keyed.find("\n  at "), std::string::npos);
  EXPECT_TRUE(keyed.ends_with(". Defaulting values"));
}

// One codec for JSON, text and localization: well-formed text round-trips, each bad
// byte is one replacement character, and nothing unencodable is written.
TEST(Utf8Codec, DecodesEncodesAndReplacesMalformedBytes) {
  struct Case {
    std::string text;
    std::u32string codePoints;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},              // overlong slash
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},    // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"ab\xE4\xB8", U"ab\uFFFD\uFFFD"},          // cut at the end
      {"", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Talvane::Utility::Utf8::Decode(c.text), c.codePoints) << c.text;
  }
  const std::string good = cases[0].text;
  EXPECT_EQ(Talvane::Utility::Utf8::Encode(Talvane::Utility::Utf8::Decode(good)), good);
  EXPECT_EQ(Talvane::Utility::Utf8::Encode(U"\xD800x"), "\xEF\xBF\xBDx");
}

}  // namespace
