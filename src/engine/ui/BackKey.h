#pragma once
// A panel's answer to the phone's back key (Escape on the desktop). Each frame the key
// goes down, the topmost active BackKey in drawing order takes it: it presses its close
// button, or runs its action (views built in code). While that button is hidden or not
// interactable (an advert's close not allowed yet) the key does nothing, and nothing
// behind the panel closes either. With no panel open the key does nothing.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::ui {

class BackKey : public Component {
 public:
  Handle<Button> button;
  std::function<void()> action;  // run instead of pressing a button when set
};

// The key's name in the engine's input, and the step the UI system runs each frame:
// true when a panel took the key.
inline constexpr const char* kBackKeyName = "escape";
bool DispatchBackKey(Engine& engine);

}  // namespace rampline::engine::ui
