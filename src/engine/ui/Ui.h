#pragma once
// The UI toolkit's entry points for the program, automation and tests.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/UiDrawList.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::ui {

// Registers every UI component type (with all fields) and the asset loaders for
// fonts, textures, sprite atlases and sprites. Safe to call more than once.
void RegisterUiTypes();
// Adds the UI system (pointer input) to the engine.
void InstallUi(Engine& engine);

// Presses the UI object at `path` ("Canvas/Menu/Start") as a tap would: a Button's
// click when it is active and interactable, or a PointerTrigger's down, up and
// click. False when the object is missing, inactive, not interactable or not pressable.
bool PressByPath(Engine& engine, std::string_view path);
// Path and text of every active Text, in drawing order.
std::vector<std::pair<std::string, std::string>> VisibleTexts(Engine& engine);

}  // namespace rampline::engine::ui
