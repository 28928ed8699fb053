#pragma once
// The kind of level a course scene runs; cars and coin placement test it.
#include <array>
#include <utility>

#include "engine/FieldCodec.h"

namespace rampline::game {

enum class LevelType { Horizontal = 0, Vertical = 1, Cyberpunk = 2, Ramp = 3, HorizontalBoost = 4 };

const char* ToString(LevelType type);

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::LevelType> {
  static constexpr std::array<std::pair<const char*, game::LevelType>, 5> kNames{{
      {"Horizontal", game::LevelType::Horizontal},
      {"Vertical", game::LevelType::Vertical},
      {"Cyberpunk", game::LevelType::Cyberpunk},
      {"Ramp", game::LevelType::Ramp},
      {"HorizontalBoost", game::LevelType::HorizontalBoost},
  }};
};
}  // namespace rampline::engine
