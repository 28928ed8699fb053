/*
 * Reads JSON by recursive descent with one cursor that moves forward through the text. Run starts
 * at the root; ParseValue picks a routine by the first byte, and objects and arrays call back into
 * it with a growing depth. Finished children wait on stacks shared by all nesting levels until
 * their container closes. The first error recorded is final: callers pass false straight up to
 * Run, which then drops the value.
 */
#include "framework/core/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <system_error>
#include <vector>

#include "framework/core/Utf8.h"

namespace Talvane::Serialization {

namespace {

// Objects up to this size are checked for repeated keys on every insertion; larger ones once,
// after they are complete, by sorting.
constexpr std::size_t kLinearDuplicateCheck = 16;

// Good for one Run: the cursor is not rewound, and after a failure the stacks may still hold
// children of containers that never closed. The caller's text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  JsonParseResult Run() {
    JsonParseResult result;
    // Only the cursor moves past the mark, so its three bytes still count in error offsets and
    // first-line columns.
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
        static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF) {
      p_ += 3;
    }
    SkipWhitespace();
    if (p_ == end_) {
      Fail("empty document");
    } else if (ParseValue(result.value, 0)) {
      SkipWhitespace();
      if (p_ != end_) Fail("unexpected text after the document");
    }
    if (error_) {
      // A value may already be stored here: for "1 x" the root is read as 1 before the trailing
      // text fails.
      result.value = JsonValue();
      result.error = std::move(error_);
    }
    return result;
  }

 private:
  bool Fail(std::string message) { return FailAt(p_, std::move(message)); }

  // Finds line and column by rescanning from the start of the text, a cost paid at most once per
  // parse because later calls stop at the guard. The result is false in both cases, so callers can
  // report and leave in one statement.
  bool FailAt(const char* at, std::string message) {
    if (error_) return false;
    JsonParseError error;
    error.offset = static_cast<std::size_t>(at - begin_);
    for (const char* c = begin_; c < at; ++c) {
      if (*c == '\n') {
        ++error.line;
        error.column = 1;
      } else {
        ++error.column;
      }
    }
    error.message = std::move(message);
    error_ = std::move(error);
    return false;
  }

  void SkipWhitespace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Expects whitespace to be skipped already. depth counts the containers around the value: 0 for
  // the root, so the outermost container gets 1.
  bool ParseValue(JsonValue& out, int depth) {
    if (p_ == end_) return Fail("unexpected end of text, a value was expected");
    switch (*p_) {
      case '{':
        return ParseObject(out, depth + 1);
      case '[':
        return ParseArray(out, depth + 1);
      case '"': {
        std::string text;
        if (!ParseString(text)) return false;
        out = JsonValue(std::move(text));
        return true;
      }
      case 't':
        return ParseLiteral("true", JsonValue(true), out);
      case 'f':
        return ParseLiteral("false", JsonValue(false), out);
      case 'n':
        return ParseLiteral("null", JsonValue(), out);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ParseNumber(out);
        return Fail(std::string("unexpected character '") + *p_ + "', a value was expected");
    }
  }

  // Checks only the word itself. In truex the first four bytes match, and the x is left for the
  // caller, which finds neither a separator nor the end of the document there.
  bool ParseLiteral(std::string_view word, JsonValue value, JsonValue& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return Fail("invalid literal, expected '" + std::string(word) + "'");
    }
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  // Members and elements of the containers being read collect on shared stacks and move into
  // an exactly sized container when it closes, so no container grows element by element.
  bool ParseObject(JsonValue& out, int depth) {
    // Tested before any recursion: 256 nested containers pass and the 257th is refused, objects
    // and arrays counted together.
    if (depth > JsonReader::kMaxDepth) return Fail("nesting deeper than the allowed maximum");
    ++p_;  // '{'
    SkipWhitespace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = JsonValue(JsonValue::Object{});
      return true;
    }
    // Where this object's members begin on the shared stack. An index stays usable when nested
    // objects make the vector reallocate. In {"a":1,"b":{"c":2}} the inner object starts at 1,
    // since a is already stacked while b waits in a local until its value is complete.
    const std::size_t first = memberStack_.size();
    for (;;) {
      SkipWhitespace();
      if (p_ == end_) return Fail("unexpected end of text inside an object");
      if (*p_ != '"') return Fail("expected a quoted member name");
      std::string key;
      if (!ParseString(key)) return false;
      SkipWhitespace();
      if (p_ == end_ || *p_ != ':') return Fail("expected ':' after a member name");
      ++p_;
      SkipWhitespace();
      JsonValue value;
      if (!ParseValue(value, depth)) return false;
      AddMember(first, std::move(key), std::move(value));
      SkipWhitespace();
      if (p_ == end_) return Fail("unexpected end of text inside an object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        break;
      }
      return Fail("expected ',' or '}' in an object");
    }
    JsonValue::Object members(std::make_move_iterator(memberStack_.begin() + first),
                              std::make_move_iterator(memberStack_.end()));
    // Cuts off the moved-from entries. A successful return must leave the stack as it was on
    // entry, or the enclosing object would take in members that are not its own.
    memberStack_.resize(first);
    if (members.size() > kLinearDuplicateCheck) RemoveRepeatedKeys(members);
    out = JsonValue(std::move(members));
    return true;
  }

  // A repeated key replaces the earlier value in its place: the last value wins.
  void AddMember(std::size_t first, std::string key, JsonValue value) {
    // With 15 members stored the next one is still compared; with 16 it is appended unchecked,
    // which takes the count past the limit and makes ParseObject call RemoveRepeatedKeys. Both
    // tests must use the same limit, or a repeat could remain.
    if (memberStack_.size() - first < kLinearDuplicateCheck) {
      for (std::size_t i = first; i < memberStack_.size(); ++i) {
        if (memberStack_[i].key == key) {
          memberStack_[i].value = std::move(value);
          return;
        }
      }
    }
    memberStack_.push_back(JsonMember{std::move(key), std::move(value)});
  }

  // Whether any key repeats: keys are compared by hash first, by text only on a hash match.
  static bool HasRepeatedKeys(const JsonValue::Object& members) {
    std::vector<std::pair<std::size_t, std::size_t>> hashes;
    hashes.reserve(members.size());
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < members.size(); ++i) hashes.emplace_back(hash(members[i].key), i);
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t i = 1; i < hashes.size(); ++i) {
      if (hashes[i].first == hashes[i - 1].first) {
        // Walks back through the whole run of equal hashes, as different keys may share one. If x,
        // y and a second x all had the same hash, comparing direct neighbours would miss the
        // repeat.
        for (std::size_t j = i; j > 0 && hashes[j - 1].first == hashes[i].first; --j) {
          if (members[hashes[j - 1].second].key == members[hashes[i].second].key) return true;
        }
      }
    }
    return false;
  }

  // Gives large objects the result AddMember gives small ones. For a:1, b:2, a:3 the sorted order
  // is 0, 2, 1; member 0 receives the value 3, member 2 is dropped, and a:3, b:2 remain.
  static void RemoveRepeatedKeys(JsonValue::Object& members) {
    if (!HasRepeatedKeys(members)) return;
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable: equal keys then stay in document order, so a group's first index is
    // the place to keep and its last index holds the value to keep.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; });
    std::vector<bool> drop(members.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i + 1;
      while (j < order.size() && members[order[j]].key == members[order[i]].key) ++j;
      if (j - i > 1) {
        members[order[i]].value = std::move(members[order[j - 1]].value);
        for (std::size_t k = i + 1; k < j; ++k) drop[order[k]] = true;
        any = true;
      }
      i = j;
    }
    if (!any) return;
    std::size_t write = 0;
    for (std::size_t read = 0; read < members.size(); ++read) {
      if (drop[read]) continue;
      if (write != read) members[write] = std::move(members[read]);
      ++write;
    }
    members.resize(write);
  }

  bool ParseArray(JsonValue& out, int depth) {
    if (depth > JsonReader::kMaxDepth) return Fail("nesting deeper than the allowed maximum");
    ++p_;  // '['
    SkipWhitespace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = JsonValue(JsonValue::Array{});
      return true;
    }
    // Works as in ParseObject, but on a separate stack because the entries are bare values without
    // keys.
    const std::size_t first = elementStack_.size();
    for (;;) {
      SkipWhitespace();
      JsonValue value;
      if (!ParseValue(value, depth)) return false;
      elementStack_.push_back(std::move(value));
      SkipWhitespace();
      if (p_ == end_) return Fail("unexpected end of text inside an array");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        break;
      }
      return Fail("expected ',' or ']' in an array");
    }
    JsonValue::Array elements(std::make_move_iterator(elementStack_.begin() + first),
                              std::make_move_iterator(elementStack_.end()));
    elementStack_.resize(first);
    out = JsonValue(std::move(elements));
    return true;
  }

  // Builds the value from the most significant digit down: 00e9 gives 0, 0, 0xE, then 0xE9. The
  // cursor moves only when all four digits are valid.
  bool ReadHex4(std::uint32_t& value) {
    if (end_ - p_ < 4) return Fail("truncated \\u escape");
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = p_[i];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return FailAt(p_ + i, "invalid hexadecimal digit in a \\u escape");
      }
    }
    p_ += 4;
    return true;
  }

  // Starts on the opening quote and appends to out, so callers pass an empty string. It serves
  // member names and values alike; on failure out may hold part of the text.
  bool ParseString(std::string& out) {
    const char* open = p_;
    ++p_;  // '"'
    for (;;) {
      // The longest run that needs no decoding: plain ASCII and well-formed UTF-8.
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
          continue;
        }
        const std::size_t length = Utility::Utf8::SequenceLength(
            reinterpret_cast<const unsigned char*>(p_), static_cast<std::size_t>(end_ - p_));
        // A length of 0 has to be caught before the advance, since adding it would repeat this
        // step forever.
        if (length == 0) return Fail("invalid UTF-8 in a string");
        p_ += length;
      }
      out.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return FailAt(open, "unterminated string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return Fail("control character inside a string");
      // Backslash escape.
      const char* escape = p_;
      ++p_;
      if (p_ == end_) return FailAt(open, "unterminated string");
      switch (*p_++) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          std::uint32_t unit = 0;
          if (!ReadHex4(unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return FailAt(escape, "unpaired low surrogate in a \\u escape");
          }
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
              return FailAt(escape, "unpaired high surrogate in a \\u escape");
            }
            p_ += 2;
            std::uint32_t low = 0;
            if (!ReadHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              return FailAt(escape, "unpaired high surrogate in a \\u escape");
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          Utility::Utf8::Append(out, static_cast<char32_t>(unit));
          break;
        }
        default:
          return FailAt(escape, "invalid escape sequence");
      }
    }
  }

  // Checks the JSON grammar first and converts afterwards, because from_chars alone would accept
  // forms JSON forbids, such as 007. The cursor stays at the start until the scan succeeds.
  // ParseValue has already made sure of a first byte that is '-' or a digit.
  bool ParseNumber(JsonValue& out) {
    const char* start = p_;
    const char* c = p_;
    if (*c == '-') ++c;
    if (c == end_ || *c < '0' || *c > '9') return FailAt(start, "invalid number");
    const char* integerStart = c;
    if (*c == '0') {
      ++c;
      if (c != end_ && *c >= '0' && *c <= '9') return FailAt(start, "leading zero in a number");
    } else {
      while (c != end_ && *c >= '0' && *c <= '9') ++c;
    }
    const char* integerEnd = c;
    bool isInteger = true;
    if (c != end_ && *c == '.') {
      isInteger = false;
      ++c;
      if (c == end_ || *c < '0' || *c > '9') return FailAt(start, "digits expected after '.'");
      while (c != end_ && *c >= '0' && *c <= '9') ++c;
    }
    long exponent = 0;
    bool exponentHuge = false;
    if (c != end_ && (*c == 'e' || *c == 'E')) {
      isInteger = false;
      ++c;
      bool negative = false;
      if (c != end_ && (*c == '+' || *c == '-')) negative = *c++ == '-';
      if (c == end_ || *c < '0' || *c > '9') return FailAt(start, "digits expected in exponent");
      while (c != end_ && *c >= '0' && *c <= '9') {
        // Keeps exponent at 999999 or below however many digits follow, so it cannot overflow. It
        // serves only the magnitude test at the end; from_chars reads the exponent from the text
        // itself.
        if (exponent < 100000) {
          exponent = exponent * 10 + (*c - '0');
        } else {
          exponentHuge = true;
        }
        ++c;
      }
      if (negative) exponent = -exponent;
    }
    p_ = c;
    if (isInteger) {
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(start, c, value);
      if (ec == std::errc() && end == c) {
        out = JsonValue(value);
        return true;
      }
      // Beyond 64 bits: fall through to a double.
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(start, c, value);
    if (ec == std::errc() && end == c) {
      out = JsonValue(value);
      return true;
    }
    if (ec == std::errc::result_out_of_range) {
      // Decide between overflow (refused) and underflow (read as zero) from the magnitude:
      // significant integer digits plus the exponent.
      const char* firstDigit = integerStart;
      while (firstDigit < integerEnd && *firstDigit == '0') ++firstDigit;
      // 1e400 gives 1 + 400 = 401 and is refused; 1e-400 gives 1 - 400 = -399 and becomes zero.
      const long magnitude = static_cast<long>(integerEnd - firstDigit) + exponent;
      if (magnitude > 0 || (exponentHuge && exponent > 0)) {
        return FailAt(start, "number out of range");
      }
      out = JsonValue(*start == '-' ? -0.0 : 0.0);
      return true;
    }
    return FailAt(start, "invalid number");
  }

  // The cursor stays between begin_ and end_. The text need not end in a null byte, so a read
  // through p_ relies on a comparison with end_, made here or by the caller.
  const char* begin_;
  const char* p_;
  const char* end_;
  std::optional<JsonParseError> error_;
  std::vector<JsonMember> memberStack_;
  std::vector<JsonValue> elementStack_;
};

}  // namespace

std::string JsonParseError::ToString() const {
  return message + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonParseResult JsonReader::Parse(std::string_view text) { return Parser(text).Run(); }

}  // namespace Talvane::Serialization
