// Json: the framework's entry points between typed records, JSON text and the property tree of
// the configuration. Text that is not valid JSON raises InvalidJsonFormatException.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/core/Exceptions.h"
#include "framework/core/Json.h"
#include "framework/core/JsonPropertyTree.h"
#include "framework/core/JsonReader.h"
#include "framework/core/JsonRecord.h"
#include "framework/core/JsonWriter.h"

namespace Talvane::Serialization {

class InvalidJsonFormatException : public FrameworkException {
 public:
  explicit InvalidJsonFormatException(const JsonParseError& error)
      : FrameworkException("Invalid JSON format: " + error.ToString()), error_(error) {}
  const JsonParseError& Error() const { return error_; }

 private:
  JsonParseError error_;
};

class Json {
 public:
  template <class T>
  static std::string SerializeToString(const T& value, bool prettyPrint = false) {
    return JsonWriter::Write(ToJsonValue(value), prettyPrint);
  }

  template <class T>
  static std::shared_ptr<PropertyTree> SerializeToPropertyTree(const T& value) {
    return ToPropertyTree(ToJsonValue(value));
  }

  // A record made with its constructor defaults, then filled from the text.
  template <class T>
  static T DeserializeFromString(std::string_view text) {
    T value{};
    FromJsonValue(Parse(text), value);
    return value;
  }

  template <class T>
  static T DeserializeFromPropertyTree(const PropertyTree& tree) {
    T value{};
    FromJsonValue(FromPropertyTree(tree), value);
    return value;
  }

  static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view text) {
    return ToPropertyTree(Parse(text));
  }

  static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false) {
    return JsonWriter::Write(FromPropertyTree(tree), prettyPrint);
  }

  // The parsed document; raises InvalidJsonFormatException.
  static JsonValue Parse(std::string_view text) {
    JsonParseResult result = JsonReader::Parse(text);
    if (!result.Ok()) throw InvalidJsonFormatException(*result.error);
    return std::move(result.value);
  }
};

}  // namespace Talvane::Serialization
