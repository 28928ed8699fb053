/*
 * Checks the text JsonWriter produces and, where it matters, that JsonReader reads it back to an
 * equal value. Strings go through WriteString alone, whole values through Write in compact or
 * pretty form. The last test leaves the writer aside and covers the JsonValue accessors, using a
 * parsed document.
 */
#include "framework/core/JsonWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "framework/core/JsonReader.h"

namespace Talvane::Serialization {
namespace {

// WriteString appends to the string it is given and adds the surrounding quotes itself.
std::string Quoted(std::string_view text) {
  std::string out;
  JsonWriter::WriteString(out, text);
  return out;
}

// Every character class of the escaping rules, as UTF-8 input and expected output.
TEST(JsonWriter, StringEscapes) {
  // The input is a std::string so that the case with a NUL byte keeps its full length.
  struct Case {
    std::string text;
    const char* written;
  };
  // Several cases set the last escaped character beside the first one left alone, to pin the ends
  // of a range: U+0604 is escaped and U+0605 is not, and likewise U+206F and U+2070. In the last
  // case the stray FF and the unfinished C3 each give a replacement character of their own.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"/", R"("/")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", R"("\u007f")"},
      {"\xC2\x80\xC2\x9F", R"("\u0080\u009f")"},
      {"\xC2\xA0", "\"\xC2\xA0\""},  // U+00A0 stays
      {"\xC2\xAD", R"("\u00ad")"},
      {"\xD8\x80\xD8\x84\xD8\x85", "\"\\u0600\\u0604\xD8\x85\""},
      {"\xDC\x8F", R"("\u070f")"},
      {"\xE1\x9E\xB4\xE1\x9E\xB5\xE1\x9E\xB6", "\"\\u17b4\\u17b5\xE1\x9E\xB6\""},
      {"\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8F", "\"\xE2\x80\x8B\\u200c\\u200f\""},
      {"\xE2\x80\xA8\xE2\x80\xAF", R"("\u2028\u202f")"},
      {"\xE2\x81\xA0\xE2\x81\xAF\xE2\x81\xB0", "\"\\u2060\\u206f\xE2\x81\xB0\""},
      {"\xEF\xBB\xBF", R"("\ufeff")"},
      {"\xEF\xBF\xAF\xEF\xBF\xB0\xEF\xBF\xBF", "\"\xEF\xBF\xAF\\ufff0\\uffff\""},
      {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {"bad\xFF\xC3", R"("bad\ufffd\ufffd")"},  // invalid UTF-8 never leaks out
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.written) << c.text;
    // The reader gives the text back (invalid bytes excepted, they became U+FFFD).
    if (c.text.find('\xFF') == std::string::npos) {
      const JsonParseResult read = JsonReader::Parse(c.written);
      ASSERT_TRUE(read.Ok()) << c.written;
      EXPECT_EQ(read.value.AsString(), c.text) << c.written;
    }
  }
}

TEST(JsonWriter, NumbersIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the pointer setlocale returns may be invalidated by the next call to
  // it.
  const std::string saved = previous ? previous : "C";
  // Where the locale isn't installed the call fails and changes nothing, so the cases still run,
  // under the previous locale.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // decimal comma, where installed
  struct Case {
    JsonValue value;
    const char* written;
  };
  // A float is written with the digits a float needs, so 0.1f gives 0.1. A whole double keeps its
  // ".0", which makes it read back as a double. JSON has no NaN or infinity, so both become null.
  // An unsigned char is a number, not a character.
  const Case cases[] = {
      {JsonValue(1.5f), "1.5"},
      {JsonValue(0.1f), "0.1"},
      {JsonValue(0.1), "0.1"},
      {JsonValue(2.0), "2.0"},
      {JsonValue(-1e300), "-1e+300"},
      {JsonValue(std::numeric_limits<double>::quiet_NaN()), "null"},
      {JsonValue(std::numeric_limits<double>::infinity()), "null"},
      {JsonValue(INT64_MIN), "-9223372036854775808"},
      {JsonValue(static_cast<unsigned char>(200)), "200"},
  };
  // Uses a non-fatal check, so a mismatch doesn't leave the test before the locale is restored
  // below.
  for (const Case& c : cases) EXPECT_EQ(JsonWriter::Write(c.value), c.written);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(JsonWriter, CompactAndPrettyFormsReadBackTheSameDocument) {
  JsonValue document = JsonValue::ObjectOf({{"name", "car"}, {"speed", 12.25}, {"on", true}});
  // Set returns a reference to the stored value, so the pushes below fill the list inside the
  // document. They are finished before the next Set.
  JsonValue& list = document.Set("list", JsonValue::MakeArray());
  list.PushBack(1);
  list.PushBack(JsonValue());
  list.PushBack(JsonValue::ObjectOf({{"x", -3}}));
  document.Set("empty", JsonValue::MakeObject());
  document.Set("none", JsonValue::MakeArray());

  const std::string compact = JsonWriter::Write(document);
  EXPECT_EQ(
      compact,
      R"({"name":"car","speed":12.25,"on":true,"list":[1,null,{"x":-3}],"empty":{},"none":[]})");
  const std::string pretty = JsonWriter::Write(document, true);
  // Pretty text indents by two spaces per level and puts a space after the colon, but empty
  // objects and arrays stay on one line.
  EXPECT_EQ(pretty,
            "{\n  \"name\": \"car\",\n  \"speed\": 12.25,\n  \"on\": true,\n  \"list\": [\n"
            "    1,\n    null,\n    {\n      \"x\": -3\n    }\n  ],\n  \"empty\": {},\n"
            "  \"none\": []\n}");
  for (const std::string& text : {compact, pretty}) {
    const JsonParseResult read = JsonReader::Parse(text);
    ASSERT_TRUE(read.Ok()) << text;
    // Comparing whole values shows that the added white space changes nothing in the content.
    EXPECT_EQ(read.value, document);
  }
}

// A value built deeper than the reader's bound is written with null in place of what lies
// past it, so the text always reads back; the cut is logged.
TEST(JsonWriter, ValuesPastTheNestingBoundAreWrittenAsNull) {
  JsonValue value = JsonValue::MakeArray();
  // Starting from one empty array, 69 rounds of wrapping give 70 levels. Each round moves the
  // value into its new parent.
  for (int i = 1; i < 70; ++i) {
    JsonValue outer = JsonValue::MakeArray();
    outer.PushBack(std::move(value));
    value = std::move(outer);
  }
  // The 64 outer arrays are written and closed as usual; the array at level 65 and all it holds
  // become a single null.
  const std::string expected = std::string(64, '[') + "null" + std::string(64, ']');
  EXPECT_EQ(JsonWriter::Write(value), expected);
  EXPECT_TRUE(JsonReader::Parse(JsonWriter::Write(value, true)).Ok());
}

TEST(JsonValue, AccessorsAnswerFallbacksForOtherTypes) {
  const JsonValue document = JsonReader::Parse(R"({"i":7,"d":2.0,"f":2.5,"s":"x","b":true})").value;
  // A double answers AsInt when it is a whole number, so 2.0 gives 2, while 2.5 gives the
  // fallback. An integer answers AsDouble, but no number answers AsString.
  EXPECT_EQ(document["i"].AsInt(), 7);
  EXPECT_EQ(document["d"].AsInt(-1), 2);
  EXPECT_EQ(document["f"].AsInt(-1), -1);
  EXPECT_EQ(document["i"].AsDouble(), 7.0);
  EXPECT_EQ(document["s"].AsInt(-1), -1);
  EXPECT_EQ(document["s"].AsString("y"), "x");
  EXPECT_EQ(document["i"].AsString("y"), "y");
  EXPECT_TRUE(document["b"].AsBool(false));
  EXPECT_TRUE(document["missing"].AsBool(true));
  // Looking up a missing key gives a null value that can be indexed again, by name or by position,
  // so a chain needs no check at each step.
  EXPECT_TRUE(document["missing"]["deeper"][3].IsNull());
  // A whole number far beyond the integer range gives the fallback, not a cut-off value.
  EXPECT_EQ(JsonValue(1e300).AsInt(-1), -1);
}

}  // namespace
}  // namespace Talvane::Serialization
