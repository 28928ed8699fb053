/*
 * Checks which texts JsonReader::Parse accepts, which it refuses and how a refusal is reported.
 * Parse returns a JsonParseResult: on success value holds the document, on failure error holds a
 * message with byte offset, line and column. The tests therefore assert Ok() before they read the
 * error or a value they depend on. Most cases sit in tables of input and expected outcome, and key
 * order is checked by writing the parsed value back through JsonWriter.
 */
#include "framework/core/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/JsonWriter.h"

namespace Talvane::Serialization {
namespace {

// Malformed documents are refused with a message and the byte offset of the fault.
TEST(JsonReader, MalformedTextIsRefusedWithPosition) {
  // The text is a std::string, not a C string, because one case holds a NUL byte in the middle and
  // another is built at run time from kMaxDepth.
  struct Case {
    std::string text;
    std::size_t offset;
    const char* messagePart;
  };
  const Case cases[] = {
      {"", 0, "empty"},
      {"   ", 3, "empty"},
      {"{\"a\":1", 6, "end of text"},
      {"[1,2", 4, "end of text"},
      {"[1,]", 3, "value was expected"},
      {"{\"a\":1,}", 7, "member name"},
      {"{\"a\" 1}", 5, "':'"},
      {"{a:1}", 1, "member name"},
      {"\"abc", 0, "unterminated"},
      {"\"a\\x\"", 2, "invalid escape"},
      {"\"\\u12g4\"", 5, "hexadecimal"},
      {"\"\\u12\"", 3, "truncated"},
      {"\"\\ud800\"", 1, "high surrogate"},
      {"\"\\udc00\"", 1, "low surrogate"},
      {"\"\\ud800\\u0041\"", 1, "high surrogate"},
      {"\"tab\there\"", 4, "control character"},
      {"\"\xC3\"", 1, "UTF-8"},
      {"\"\xC0\xAF\"", 1, "UTF-8"},          // overlong '/'
      {"\"\xED\xA0\x80\"", 1, "UTF-8"},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", 1, "UTF-8"},  // above U+10FFFF
      {"\"\xFF\"", 1, "UTF-8"},
      {"01", 0, "leading zero"},
      {"-", 0, "invalid number"},
      {"1.", 0, "after '.'"},
      {"1e+", 0, "exponent"},
      {".5", 0, "unexpected character"},
      {"+1", 0, "unexpected character"},
      {"1e400", 0, "out of range"},
      {"-1e99999999999", 0, "out of range"},
      {"tru", 0, "literal"},
      {"nul", 0, "literal"},
      {"NaN", 0, "unexpected character"},
      {"1 2", 2, "after the document"},
      {"{} x", 3, "after the document"},
      {std::string(JsonReader::kMaxDepth + 1, '['), JsonReader::kMaxDepth, "nesting"},
      {std::string("\"a\0b\"", 5), 2, "control character"},
  };
  for (const Case& c : cases) {
    const JsonParseResult result = JsonReader::Parse(c.text);
    // A fatal assertion, since the lines below dereference error, which is set when parsing
    // failed.
    ASSERT_FALSE(result.Ok()) << c.text;
    EXPECT_EQ(result.error->offset, c.offset) << c.text << ": " << result.error->message;
    // Matches a fragment of the message, so its wording may change around the part that names the
    // fault.
    EXPECT_NE(result.error->message.find(c.messagePart), std::string::npos)
        << c.text << ": " << result.error->message;
    // A refused document leaves a null value, so a caller can't pick up a half-read one.
    EXPECT_TRUE(result.value.IsNull());
  }
}

TEST(JsonReader, ErrorReportsLineAndColumn) {
  // Line and column count from 1. The third line is two spaces, "b" in columns 3 to 5, the colon
  // in 6, a space in 7 and the question mark in 8.
  const JsonParseResult result = JsonReader::Parse("{\n  \"a\": 1,\n  \"b\": ?\n}");
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.error->line, 3u);
  EXPECT_EQ(result.error->column, 8u);
  EXPECT_EQ(result.error->ToString(),
            "unexpected character '?', a value was expected at line 3, column 8");
}

TEST(JsonReader, NestingUpToTheBoundIsAccepted) {
  const std::string text =
      std::string(JsonReader::kMaxDepth, '[') + std::string(JsonReader::kMaxDepth, ']');
  EXPECT_TRUE(JsonReader::Parse(text).Ok());
  // Far deeper input must fail cleanly rather than exhaust the stack.
  EXPECT_FALSE(JsonReader::Parse(std::string(1'000'000, '[')).Ok());
  EXPECT_FALSE(JsonReader::Parse(std::string(200'000, '{')).Ok());
}

// Outside JSON is bounded at 64 levels: a deeper document is malformed.
TEST(JsonReader, SixtyFourLevelsAreTheBound) {
  EXPECT_TRUE(JsonReader::Parse(std::string(64, '[') + std::string(64, ']')).Ok());
  // The object is itself a level, so 64 arrays inside it make 65, one past the bound, although the
  // arrays alone would pass.
  const std::string over = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
  const JsonParseResult result = JsonReader::Parse(over);
  ASSERT_FALSE(result.Ok());
  EXPECT_NE(result.error->message.find("nesting"), std::string::npos);
}

TEST(JsonReader, ScalarsKeepTheirKinds) {
  struct Case {
    const char* text;
    JsonValue expected;
  };
  // A whole number stays an integer while it fits 64 signed bits; one past INT64_MAX becomes a
  // double. A fraction or an exponent makes a double too, even for 1E2. Underflow is no error:
  // 1e-400 reads as 0.0, whereas 1e400 is refused in the table above. A leading UTF-8 byte order
  // mark is skipped.
  const Case cases[] = {
      {"null", JsonValue()},
      {"true", JsonValue(true)},
      {"false", JsonValue(false)},
      {"0", JsonValue(0)},
      {"-0", JsonValue(0)},
      {"42", JsonValue(42)},
      {"-9223372036854775808", JsonValue(INT64_MIN)},
      {"9223372036854775807", JsonValue(INT64_MAX)},
      {"9223372036854775808", JsonValue(9223372036854775808.0)},
      {"1.5", JsonValue(1.5)},
      {"-2.5e3", JsonValue(-2500.0)},
      {"1E2", JsonValue(100.0)},
      {"1e-400", JsonValue(0.0)},
      {"\"\"", JsonValue("")},
      {" \t\r\n\"x\" \n", JsonValue("x")},
      {"\xEF\xBB\xBF{}", JsonValue::MakeObject()},
  };
  for (const Case& c : cases) {
    const JsonParseResult result = JsonReader::Parse(c.text);
    ASSERT_TRUE(result.Ok()) << c.text << ": " << result.error->ToString();
    EXPECT_EQ(result.value, c.expected) << c.text;
    // The type is compared separately so that an integer read as an equal double, or the reverse,
    // can't slip through.
    EXPECT_EQ(result.value.type(), c.expected.type()) << c.text;
  }
}

TEST(JsonReader, EveryEscapeIsDecoded) {
  const JsonParseResult result =
      JsonReader::Parse(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20AC\ud83d\ude00\u0000")");
  ASSERT_TRUE(result.Ok()) << result.error->ToString();
  // The length 19 is given because the text ends in a decoded NUL, which a plain C string would
  // lose: 9 one-byte characters, then 2, 3 and 4 bytes of UTF-8, then the NUL. The 4 bytes come
  // from the surrogate pair.
  EXPECT_EQ(result.value.AsString(),
            std::string("\"\\/\b\f\n\r\tA\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 19));
  // Raw multi-byte UTF-8 passes through unchanged.
  EXPECT_EQ(JsonReader::Parse("\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"").value.AsString(),
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(JsonReader, ObjectsKeepKeyOrderAndTheLastRepeatedKeyWins) {
  // The second "a" changes the value to 4 but keeps the place of the first, between z and m.
  const JsonParseResult small = JsonReader::Parse(R"({"z":1,"a":2,"m":3,"a":4})");
  ASSERT_TRUE(small.Ok());
  EXPECT_EQ(JsonWriter::Write(small.value), R"({"z":1,"a":4,"m":3})");

  // Larger objects take the sorted check; the result must be the same.
  std::string text = "{";
  // Writes k0 to k39; the next line repeats k3 and k39, so 42 members must shrink to 40 entries.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":\"last\",\"k39\":true}";
  const JsonParseResult large = JsonReader::Parse(text);
  ASSERT_TRUE(large.Ok());
  ASSERT_EQ(large.value.size(), 40u);
  // The repeated k3 must still stand at index 3, not at the end where its last value was read.
  EXPECT_EQ(large.value.TryObject()->at(3).key, "k3");
  EXPECT_EQ(large.value["k3"].AsString(), "last");
  EXPECT_EQ(large.value["k39"], JsonValue(true));
  EXPECT_EQ(large.value["k38"].AsInt(), 38);
}

}  // namespace
}  // namespace Talvane::Serialization
