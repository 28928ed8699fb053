/*
 * Compares text ignoring ASCII case and tags an object tree, each parent before its children.
 */
#include "app/Helpers.h"

#include <string>

#include "engine/SceneObject.h"

namespace rampline::app {
namespace {

// Independent of the locale: 'Q' becomes 'q', and bytes outside A to Z pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool Helpers::CompareLowercase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

void Helpers::ChangeTagRecursively(engine::SceneObject* object, std::string_view tag) {
  if (!object) return;
  object->SetTag(std::string(tag));
  for (const auto& child : object->children()) ChangeTagRecursively(child.get(), tag);
}

}  // namespace rampline::app
