/*
 * Converts JSON values to property trees and back. Going in, objects and arrays become nested
 * trees, while scalars become text with a flag marking strings as quoted. Coming back, that flag
 * decides whether text is parsed again, so the string "12" and the number 12 stay distinct.
 */
#include "framework/core/JsonPropertyTree.h"

#include <string>

#include "framework/core/JsonReader.h"
#include "framework/core/JsonWriter.h"

namespace Talvane::Serialization {

namespace {

// Containers never reach this, as AddEntry makes them subtrees; the default branch prints null and
// numbers as JSON text.
std::string ScalarText(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::Type::String:
      return *value.TryString();
    case JsonValue::Type::Bool:
      return value.AsBool() ? "true" : "false";
    default: {
      std::string text;
      JsonWriter::WriteTo(text, value);
      return text;
    }
  }
}

void AddEntry(PropertyTree& tree, const std::string& key, const JsonValue& value);

void Fill(PropertyTree& tree, const JsonValue& value) {
  if (const JsonValue::Object* object = value.TryObject()) {
    for (const JsonMember& member : *object) AddEntry(tree, member.key, member.value);
  } else if (const JsonValue::Array* array = value.TryArray()) {
    // Elements are keyed by decimal index: ["a", "b"] gives entries "0" and "1".
    for (std::size_t i = 0; i < array->size(); ++i) AddEntry(tree, std::to_string(i), (*array)[i]);
  }
}

void AddEntry(PropertyTree& tree, const std::string& key, const JsonValue& value) {
  if (value.IsObject() || value.IsArray()) {
    auto child = std::make_shared<PropertyTree>(value.IsArray());
    Fill(*child, value);
    tree.SetMember(key, std::move(child));
  } else {
    tree.SetMember(key, ScalarText(value), value.IsString());
  }
}

}  // namespace

std::shared_ptr<PropertyTree> ToPropertyTree(const JsonValue& value) {
  auto tree = std::make_shared<PropertyTree>(value.IsArray());
  if (value.IsObject() || value.IsArray()) {
    Fill(*tree, value);
  } else {
    // A bare scalar has no key, so 5 is stored as "5" under "value".
    AddEntry(*tree, "value", value);
  }
  return tree;
}

JsonValue FromPropertyTree(const PropertyTree& tree) {
  JsonValue out = tree.HasSequentialLayout() ? JsonValue::MakeArray() : JsonValue::MakeObject();
  for (const PropertyTree::Entry& entry : tree.Entries()) {
    // Stays null when the entry has neither subtree nor property.
    JsonValue value;
    if (entry.tree) {
      value = FromPropertyTree(*entry.tree);
    } else if (entry.property) {
      const std::string& text = entry.property->Value();
      value = JsonValue(text);
      if (!entry.property->IsQuoted()) {
        JsonParseResult scalar = JsonReader::Parse(text);
        // Unquoted text that does not parse, or parses to a container such as [1], stays a string.
        if (scalar.Ok() && !scalar.value.IsObject() && !scalar.value.IsArray()) {
          value = std::move(scalar.value);
        }
      }
    }
    // Array positions follow entry order; the keys are dropped.
    if (tree.HasSequentialLayout()) {
      out.PushBack(std::move(value));
    } else {
      out.Set(entry.key, std::move(value));
    }
  }
  return out;
}

}  // namespace Talvane::Serialization
