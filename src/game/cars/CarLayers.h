#pragma once
// The named physics layers the cars and cameras skip in their ray casts. Content
// puts a car's objects on the "Player" layer so its own rays do not see it.
namespace rampline::game {

constexpr int kPlayerLayer = 8;      // "Player"
constexpr int kCharactersLayer = 9;  // "Characters"

constexpr int AllLayersBut(int layer) { return ~(1 << layer); }

}  // namespace rampline::game
