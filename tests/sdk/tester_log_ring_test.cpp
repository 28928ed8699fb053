// The QA panel's log page: lines keep their level and a category read from their
// prefix, the page filters by both, and the ring keeps only the newest lines.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineLog.h"
#include "sdk/TesterLogRing.h"

namespace rampline::sdk {
namespace {

// Text in leading square brackets is the category; otherwise a single word before " :: " is, cut
// to what follows its last dot, so "rampline.sdk.Tovik" gives "Tovik". Empty brackets, a prefix
// with a space, an empty prefix or a lone colon all give "game".
TEST(TesterLogRing, CategoryComesFromTheLinesPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"[CP] queue filled", "CP"},
      {"[plimo] answer 204", "plimo"},
      {"IronSourceProvider :: LoadInterstitial", "IronSourceProvider"},
      {"rampline.sdk.Tovik :: ShowConsent", "Tovik"},
      {"Haptics: light impact", "game"},
      {"two words :: not a class", "game"},
      {"[] empty brackets", "game"},
      {":: nothing before", "game"},
  };
  for (const auto& [line, category] : cases)
    EXPECT_EQ(TesterLogRing::CategoryOf(line), category) << line;
}

TEST(TesterLogRing, FiltersByLevelAndCategoryAndKeepsTheNewest) {
  TesterLogRing::Install();
  TesterLogRing::Install();  // once only: no line is kept twice
  engine::EngineLog::Info("[CP] ring-test info");
  engine::EngineLog::Warning("[CP] ring-test warning");
  engine::EngineLog::Error("Tovik :: ring-test error");
  // Counts only lines carrying the "ring-test" mark, so other lines in the shared ring cannot
  // change the numbers.
  auto count = [](engine::LogLevel level, const std::string& category) {
    int n = 0;
    for (const TesterLogLine& line : TesterLogRing::Lines(level, category)) {
      n += line.message.find("ring-test") != std::string::npos;
    }
    return n;
  };
  // The level is a minimum and an empty category matches every line: Info finds all three, Warning
  // two, Error one.
  EXPECT_EQ(count(engine::LogLevel::Info, ""), 3);
  EXPECT_EQ(count(engine::LogLevel::Warning, ""), 2);
  EXPECT_EQ(count(engine::LogLevel::Error, ""), 1);
  EXPECT_EQ(count(engine::LogLevel::Info, "CP"), 2);
  EXPECT_EQ(count(engine::LogLevel::Warning, "Tovik"), 1);

  // Info lines still reach the ring with the echo off, as the size check below needs.
  engine::EngineLog::SetEchoInfo(false);
  // Exactly one ring's worth of lines, enough to push out everything logged earlier.
  for (size_t i = 0; i < TesterLogRing::kCapacity; ++i)
    engine::EngineLog::Info("filler " + std::to_string(i));
  engine::EngineLog::SetEchoInfo(true);
  EXPECT_EQ(count(engine::LogLevel::Info, ""), 0) << "the oldest lines make room";
  const auto all = TesterLogRing::Lines(engine::LogLevel::Info, "");
  ASSERT_EQ(all.size(), TesterLogRing::kCapacity);
  // Lines come oldest first, so the last filler is at the back.
  EXPECT_EQ(all.back().message, "filler " + std::to_string(TesterLogRing::kCapacity - 1));
}

}  // namespace
}  // namespace rampline::sdk
