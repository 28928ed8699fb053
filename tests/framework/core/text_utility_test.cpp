// Case conversion by culture, the right-to-left test at the borders of its table, and
// the MD5 helper.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/CryptographyUtility.h"
#include "framework/core/Exceptions.h"
#include "framework/core/TextUtility.h"

using Talvane::Utility::CryptographyUtility;
using Talvane::Utility::TextCaseFormat;
using Talvane::Utility::TextUtility;

// Checks that the culture, and not just the letters, decides the result.
TEST(TextUtility, CaseConversionFollowsTheCulture) {
  struct Case {
    const char* text;
    TextCaseFormat format;
    const char* culture;
    const char* expected;
  };
  // Turkish pairs i with İ and ı with I, so the same input gives different results under tr-TR and
  // en-US. The ß row grows from six letters to seven, so a conversion letter by letter would not
  // do. Raw leaves the text alone, and sentence case drops the leading space.
  const Case cases[] = {
      {"istanbul", TextCaseFormat::UpperCase, "tr-TR", "İSTANBUL"},
      {"istanbul", TextCaseFormat::UpperCase, "en-US", "ISTANBUL"},
      {"DIYARBAKIR", TextCaseFormat::LowerCase, "tr-TR", "dıyarbakır"},
      {"DIYARBAKIR", TextCaseFormat::LowerCase, "en-US", "diyarbakir"},
      {"İzmir", TextCaseFormat::LowerCase, "tr-TR", "izmir"},
      {"straße", TextCaseFormat::UpperCase, "de-DE", "STRASSE"},
      {"MiXeD {0}", TextCaseFormat::Raw, "en-US", "MiXeD {0}"},
      {"hELLO wORLD", TextCaseFormat::TitleCase, "en-US", "Hello World"},
      {" hello WORLD. how ARE you", TextCaseFormat::SentenceCase, "en-US",
       "Hello world. How are you"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUtility::ToCase(c.text, c.format, c.culture), c.expected)
        << c.text << " " << c.culture;
  }
}

// The text is treated as pieces between delimiters, each starting with a capital and going on in
// lower case.
TEST(TextUtility, SentenceCasePiecesAndDelimiters) {
  struct Case {
    const char* text;
    const char* delimiter;
    const char* expected;
  };
  const Case cases[] = {
      {"  ", ".", ""},           {"", ".", ""},           {"a.b.", ".", "A.B."},
      {"a. b", ".", "A. B"},     {"a.  .b", ".", "A..B"}, {"x! yY! z", "!", "X! Yy! Z"},
      {"ıi. İI", ".", "Ii. İı"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUtility::ToSentenceCase(c.text, c.delimiter, "tr-TR"), c.expected) << c.text;
  }
}

// The value 7 is cast in to reach the branch for unknown formats. The exception must come even
// though throwing is switched off.
TEST(TextUtility, UnsupportedCaseFormatFailsAtOnce) {
  Talvane::Exceptions::SetThrowExceptions(false);  // not routed through the policy
  try {
    TextUtility::ToCase("x", static_cast<TextCaseFormat>(7));
    FAIL() << "no failure";
  } catch (const Talvane::ArgumentOutOfRangeException& failure) {
    EXPECT_EQ(failure.Parameter(), "format");
    EXPECT_NE(std::string(failure.what()).find("Unsupported TextCaseFormat"), std::string::npos);
  }
}

// Most rows sit in pairs on either side of a border, such as 0x05BD and 0x05BE, so a range that is
// off by one fails here.
TEST(TextUtility, RightToLeftTableBorders) {
  struct Case {
    char32_t codePoint;
    bool rightToLeft;
  };
  const Case cases[] = {
      {0x05BD, false}, {0x05BE, true},   {0x05BF, false}, {0x05CF, false},  {0x05D0, true},
      {0x05EA, true},  {0x05EB, false},  {0x0627, true},  {0x064B, false},  {0x08A0, false},
      {0x200E, false}, {0x200F, true},   {0xFB1E, false}, {0xFEFC, true},   {0xFEFD, false},
      {0x10800, true}, {0x10806, false}, {0x10B7F, true}, {0x10B80, false}, {'A', false},
  };
  for (const Case& c : cases) {
    std::u16string text;
    // Code points from 0x10000 on need two UTF-16 units. For 0x10B7F, v is 0xB7F: the upper part 2
    // gives 0xD802 and the lower ten bits 0x37F give 0xDF7F.
    if (c.codePoint >= 0x10000) {
      char32_t v = c.codePoint - 0x10000;
      text = {static_cast<char16_t>(0xD800 + (v >> 10)),
              static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    } else {
      text = {static_cast<char16_t>(c.codePoint)};
    }
    // Index 0 is the first unit of a possible pair, so the call has to read the second unit as
    // well to classify it.
    EXPECT_EQ(TextUtility::IsCharacterRAndAlCat(text, 0), c.rightToLeft)
        << std::hex << static_cast<unsigned>(c.codePoint);
    // The left-to-right prefix makes the scan go beyond the first character to find the answer.
    EXPECT_EQ(TextUtility::IsAnyCharacterRightToLeft(u"ab " + text), c.rightToLeft)
        << std::hex << static_cast<unsigned>(c.codePoint);
  }
  // The std::string form takes UTF-8, so the last two bytes must be decoded into one character
  // before the table is asked.
  EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft(std::string("hello \xD7\x90")));  // U+05D0
  EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(std::string()));
}

// The same broken text is tried under both settings: with throwing on it raises an exception that
// carries a dump, with throwing off the answer is simply false.
TEST(TextUtility, LoneSurrogateIsReportedThroughThePolicy) {
  const std::u16string broken = {u'a', static_cast<char16_t>(0xD800), u'b'};
  Talvane::Exceptions::SetThrowExceptions(true);
  try {
    TextUtility::IsAnyCharacterRightToLeft(broken);
    FAIL() << "no failure";
  } catch (const Talvane::FrameworkException& failure) {
    // The dump lists each UTF-16 unit in hexadecimal without leading zeros: 61 for a, the lone
    // D800, then 62 for b.
    EXPECT_NE(std::string(failure.what()).find("Hex string dump:\n61 D800 62\nInner exception:\n"),
              std::string::npos)
        << failure.what();
  }
  Talvane::Exceptions::SetThrowExceptions(false);
  EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(broken));
}

TEST(CryptographyUtility, Md5OfKnownTexts) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // Digests are lower-case hexadecimal. The 64 letters fill one MD5 block exactly, which pushes
  // the padding into a second block, and the last row hashes the two UTF-8 bytes as they are.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {"\xC4\xB1", "8ded568231f5e3b7f6e65ae73f6f9a81"},
  };
  for (const Case& c : cases) EXPECT_EQ(CryptographyUtility::MD5(c.text), c.digest) << c.text;
}
