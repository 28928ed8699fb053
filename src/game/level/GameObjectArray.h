#pragma once
// The car templates of one car variant: the player's cars first, the bonus-level
// car last.
#include <vector>

#include "engine/FieldCodec.h"
#include "engine/Template.h"

namespace rampline::game {

struct GameObjectArray {
  std::vector<engine::TemplateRef> gameObjects;
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct FieldCodec<game::GameObjectArray> : StructCodec<game::GameObjectArray> {
  static void Describe(StructFields<game::GameObjectArray>& f) {
    f.Field("gameObjects", &game::GameObjectArray::gameObjects);
  }
};
}  // namespace rampline::engine
