#pragma once
// Where a car reads its controls from: the keyboard axes or the touch screen.
#include <array>
#include <utility>

#include "engine/FieldCodec.h"

namespace rampline::game {

enum class InputType { PC = 0, Mobile = 1 };

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::InputType> {
  static constexpr std::array<std::pair<const char*, game::InputType>, 2> kNames{{
      {"PC", game::InputType::PC},
      {"Mobile", game::InputType::Mobile},
  }};
};
}  // namespace rampline::engine
