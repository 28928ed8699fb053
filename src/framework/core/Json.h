// JsonValue: the framework's in-memory JSON document (null, bool, integer, double, string,
// array, object with keys in document order). JsonReader builds it, JsonWriter prints it, and
// the record mapping in JsonRecord.h converts typed records to and from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Talvane::Serialization {

struct JsonMember;

class JsonValue {
 public:
  enum class Type { Null, Bool, Int, Double, String, Array, Object };
  using Array = std::vector<JsonValue>;
  // Members keep the order they were added or read in; keys are unique.
  using Object = std::vector<JsonMember>;

  // Members are defined below JsonMember: an object's member type must be complete first.
  JsonValue();
  JsonValue(std::nullptr_t);
  JsonValue(bool value);
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  JsonValue(I value);
  JsonValue(double value);
  // Keeps the float's shortest decimal form: 0.1f is stored (and written) as 0.1.
  JsonValue(float value);
  JsonValue(const char* value);
  JsonValue(std::string_view value);
  JsonValue(std::string value);
  JsonValue(Array value);
  JsonValue(Object value);
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  static JsonValue MakeArray();
  static JsonValue MakeObject();
  // Builds an object from key/value pairs, e.g. JsonValue::ObjectOf({{"a", 1}, {"b", "x"}}).
  static JsonValue ObjectOf(std::initializer_list<std::pair<std::string_view, JsonValue>> members);

  Type type() const;
  bool IsNull() const { return type() == Type::Null; }
  bool IsBool() const { return type() == Type::Bool; }
  bool IsInt() const { return type() == Type::Int; }
  bool IsDouble() const { return type() == Type::Double; }
  bool IsNumber() const { return IsInt() || IsDouble(); }
  bool IsString() const { return type() == Type::String; }
  bool IsArray() const { return type() == Type::Array; }
  bool IsObject() const { return type() == Type::Object; }

  // Accessors answer the fallback when the value has another type. AsInt takes a double
  // only when it is integral and in range; AsDouble takes an integer.
  bool AsBool(bool fallback = false) const;
  std::int64_t AsInt(std::int64_t fallback = 0) const;
  double AsDouble(double fallback = 0.0) const;
  std::string AsString(std::string_view fallback = {}) const;

  // Typed views: null when the value has another type.
  const std::string* TryString() const;
  const Array* TryArray() const;
  Array* TryArray();
  const Object* TryObject() const;
  Object* TryObject();

  // Number of array elements or object members; 0 for scalars.
  std::size_t size() const;

  // Object look-up: null pointer (Find) or a shared null value (operator[]) when absent.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  // Array element, or the shared null value when out of range or not an array.
  const JsonValue& operator[](std::size_t index) const;

  // Sets a member (replacing one with the same key in place); a non-object becomes an object.
  JsonValue& Set(std::string_view key, JsonValue value);
  bool Remove(std::string_view key);
  // Appends an element; a non-array becomes an array.
  JsonValue& PushBack(JsonValue value);

  friend bool operator==(const JsonValue& a, const JsonValue& b);

  static const JsonValue& Null();

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> data_;
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember& a, const JsonMember& b) {
    return a.key == b.key && a.value == b.value;
  }
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(std::nullptr_t) {}
inline JsonValue::JsonValue(bool value) : data_(value) {}
template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int>>
inline JsonValue::JsonValue(I value) : data_(static_cast<std::int64_t>(value)) {}
inline JsonValue::JsonValue(double value) : data_(value) {}
inline JsonValue::JsonValue(const char* value) : data_(std::string(value)) {}
inline JsonValue::JsonValue(std::string_view value) : data_(std::string(value)) {}
inline JsonValue::JsonValue(std::string value) : data_(std::move(value)) {}
inline JsonValue::JsonValue(Array value) : data_(std::move(value)) {}
inline JsonValue::JsonValue(Object value) : data_(std::move(value)) {}
inline JsonValue::JsonValue(const JsonValue& other) = default;
inline JsonValue::JsonValue(JsonValue&& other) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue& other) = default;
inline JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
inline JsonValue::~JsonValue() = default;

inline JsonValue::Type JsonValue::type() const { return static_cast<Type>(data_.index()); }
inline const std::string* JsonValue::TryString() const { return std::get_if<std::string>(&data_); }
inline const JsonValue::Array* JsonValue::TryArray() const { return std::get_if<Array>(&data_); }
inline JsonValue::Array* JsonValue::TryArray() { return std::get_if<Array>(&data_); }
inline const JsonValue::Object* JsonValue::TryObject() const { return std::get_if<Object>(&data_); }
inline JsonValue::Object* JsonValue::TryObject() { return std::get_if<Object>(&data_); }

}  // namespace Talvane::Serialization
