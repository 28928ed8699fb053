#pragma once
// Small functions shared across the game: the comparison every remote switch uses,
// and retagging a whole object tree.
#include <string_view>

namespace rampline::engine {
class SceneObject;
}

namespace rampline::app {

struct Helpers {
  // Equal after both sides are lower-cased (ASCII letters; remote values are ASCII).
  static bool CompareLowercase(std::string_view a, std::string_view b);
  // Sets the tag of `object` and of every object below it, inactive ones included.
  static void ChangeTagRecursively(engine::SceneObject* object, std::string_view tag);
};

}  // namespace rampline::app
