/*
 * Implements the JSON value as a variant read through lenient accessors: a wrong type, missing key
 * or index past the end gives the fallback, a null pointer or the shared Null value instead of an
 * error. Objects are sequences of members searched from the front through Find, which Set and
 * operator[] share. Set and PushBack change the value's type when it does not match.
 */
#include <charconv>
#include <cmath>

#include "framework/core/Json.h"

namespace Talvane::Serialization {

// Stores the double whose decimal form is the shortest that identifies the float. Plain widening
// turns 0.1f into 0.10000000149011612; printing it as a float gives 0.1, and parsing that gives
// the double 0.1. The widened value stays for NaN and infinities.
JsonValue::JsonValue(float value) : data_(static_cast<double>(value)) {
  if (!std::isfinite(value)) return;
  char buffer[32];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = 0.0;
  if (printed.ec == std::errc() &&
      std::from_chars(buffer, printed.ptr, shortest).ec == std::errc()) {
    data_ = shortest;
  }
}

JsonValue JsonValue::MakeArray() { return JsonValue(Array{}); }
JsonValue JsonValue::MakeObject() { return JsonValue(Object{}); }

JsonValue JsonValue::ObjectOf(
    std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
  JsonValue result = MakeObject();
  // A repeated key keeps its first position and takes the last value.
  for (const auto& [key, value] : members) result.Set(key, value);
  return result;
}

const JsonValue& JsonValue::Null() {
  static const JsonValue kNull;
  return kNull;
}

bool JsonValue::AsBool(bool fallback) const {
  const bool* value = std::get_if<bool>(&data_);
  return value ? *value : fallback;
}

std::int64_t JsonValue::AsInt(std::int64_t fallback) const {
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (const auto* d = std::get_if<double>(&data_)) {
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Checked before the cast, which is undefined for values out of range. So 3.0 gives 3, while
    // 3.5, NaN and 2^63 give the fallback; -2^63 itself fits.
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -kLimit && *d < kLimit) {
      return static_cast<std::int64_t>(*d);
    }
  }
  return fallback;
}

double JsonValue::AsDouble(double fallback) const {
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  return fallback;
}

std::string JsonValue::AsString(std::string_view fallback) const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  return std::string(fallback);
}

std::size_t JsonValue::size() const {
  if (const auto* a = TryArray()) return a->size();
  if (const auto* o = TryObject()) return o->size();
  return 0;
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  const Object* object = TryObject();
  if (!object) return nullptr;
  for (const JsonMember& member : *object) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
  const JsonValue* found = Find(key);
  return found ? *found : Null();
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  const Array* array = TryArray();
  return array && index < array->size() ? (*array)[index] : Null();
}

JsonValue& JsonValue::Set(std::string_view key, JsonValue value) {
  // Whatever a non-object held is discarded here, so the std::get below cannot throw.
  if (!IsObject()) data_ = Object{};
  if (JsonValue* existing = Find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  Object& object = std::get<Object>(data_);
  object.push_back(JsonMember{std::string(key), std::move(value)});
  return object.back().value;
}

bool JsonValue::Remove(std::string_view key) {
  Object* object = TryObject();
  if (!object) return false;
  for (auto it = object->begin(); it != object->end(); ++it) {
    if (it->key == key) {
      object->erase(it);
      return true;
    }
  }
  return false;
}

JsonValue& JsonValue::PushBack(JsonValue value) {
  if (!IsArray()) data_ = Array{};
  Array& array = std::get<Array>(data_);
  array.push_back(std::move(value));
  return array.back();
}

// Compares the held type first, so integer 1 and double 1.0 differ, as do objects whose members
// are ordered differently.
bool operator==(const JsonValue& a, const JsonValue& b) { return a.data_ == b.data_; }

}  // namespace Talvane::Serialization
