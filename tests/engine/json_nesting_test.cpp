// The nesting check in front of every reader of outside JSON: brackets inside strings, escaped
// quotes included, never count; the bound itself is allowed, one more level is not.
#include "engine/JsonNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace rampline::engine {
namespace {

TEST(JsonNesting, CountsOnlyBracketsOutsideStrings) {
  const std::string at = std::string(64, '[') + std::string(64, ']');
  const std::string over = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
  struct Case {
    std::string text;
    bool within;
  };
  const Case cases[] = {
      {at, true},
      {over, false},
      {"[\"" + std::string(100, '[') + "\"]", true},
      {"[\"\\\"" + std::string(100, '{') + "\"]", true},  // an escaped quote does not end it
      {"[\"\\\\\"" + std::string(65, '[') , false},        // an escaped backslash does
      {std::string(30, ']') + std::string(64, '['), true},  // stray closers do not go below 0
      {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonNestingWithin(c.text), c.within) << c.text;
  EXPECT_EQ(kMaxJsonNesting, 64);
  EXPECT_TRUE(ParseOutsideJson(over).is_discarded());
  EXPECT_EQ(ParseOutsideJson(at).size(), 1u);
}

}  // namespace
}  // namespace rampline::engine
