#pragma once
// Registers every component type of the game layer with the content registry.
// Safe to call more than once.
namespace rampline::game {
void RegisterGameTypes();
}
