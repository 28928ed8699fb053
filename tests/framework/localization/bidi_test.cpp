// Right-to-left display order: Arabic joined into presentation forms and reversed,
// Latin runs and numbers kept left to right, Hebrew reversed behind a right-to-left
// mark, left-to-right text untouched, lines kept in their order.
#include "framework/localization/BiDi.h"

#include <gtest/gtest.h>

#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

using testing::Utf8;

TEST(BiDi, ReordersAndShapes) {
  struct Case {
    std::u32string logical;
    std::u32string visual;
  };
  const Case cases[] = {
      // kitab: kaf initial, teh medial, alef final, beh isolated, read from the right.
      {U"\u0643\u062A\u0627\u0628", U"\u200F\uFE8F\uFE8E\uFE98\uFEDB"},
      // salam: seen initial, lam-alef final ligature (no filler left), meem isolated.
      {U"\u0633\u0644\u0627\u0645", U"\u200F\uFEE1\uFEFC\uFEB3"},
      // a lone lam-alef is the isolated ligature.
      {U"\u0644\u0627", U"\u200F\uFEFB"},
      // numbers inside Arabic stay left to right.
      {U"\u0628 123 \u062A", U"\u200F\uFE95 123 \uFE8F"},
      // Hebrew has no joining: reversed only.
      {U"\u05E9\u05DC\u05D5\u05DD", U"\u200F\u05DD\u05D5\u05DC\u05E9"},
      // The mark is right-to-left itself: a text that starts with one gets another in front,
      // and its own is reversed with the rest.
      {U"\u200F\u05E9\u05DC\u05D5\u05DD", U"\u200F\u05DD\u05D5\u05DC\u05E9\u200F"},
      // Left-to-right text comes back as it went in.
      {U"Hello (world) 42", U"Hello (world) 42"},
      {U"", U""},
      // Each line is its own paragraph; the lines keep their order.
      {U"\u0628\n\u062A", U"\u200F\uFE8F\n\uFE95"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiDi::ApplyBiDi(Utf8(c.logical)), Utf8(c.visual)) << Utf8(c.logical);
  }
}

// A mixed line keeps its Latin run in reading order, to the left of the Arabic.
TEST(BiDi, MixedArabicAndLatinLine) {
  const std::string visual = BiDi::ApplyBiDi(Utf8(U"\u0643\u062A\u0627\u0628 Rampline 2"));
  const size_t latin = visual.find("Rampline 2");
  ASSERT_NE(latin, std::string::npos) << visual;
  EXPECT_LT(latin, visual.find(Utf8(U"\uFEDB")));
  EXPECT_EQ(visual.rfind(Utf8(U"\uFE8F\uFE8E\uFE98\uFEDB")), visual.size() - 12);
  // A Latin-first line stays left to right with the Arabic word reversed in place.
  EXPECT_EQ(BiDi::ApplyBiDi(Utf8(U"Level \u0643\u062A\u0627\u0628!")),
            Utf8(U"Level \uFE8F\uFE8E\uFE98\uFEDB!"));
}

TEST(BiDi, ReorderWithoutShapingKeepsTheLetters) {
  EXPECT_EQ(BiDi::LogicalToVisual(Utf8(U"\u0643\u062A\u0627\u0628"), false),
            Utf8(U"\u0628\u0627\u062A\u0643"));
  // Brackets are mirrored only when shaping.
  EXPECT_EQ(BiDi::LogicalToVisual(Utf8(U"\u0628(\u062A)"), true), Utf8(U"(\uFE95)\uFE8F"));
}

}  // namespace
}  // namespace Talvane::Localization
