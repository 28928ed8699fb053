/*
 * Keeps a button's tint and click handling in step with its state. Pointer events set or clear
 * pressed_, ApplyTint turns the state into a colour, and a click goes through Press, which
 * rechecks interactability before invoking onClick.
 */
#include "engine/ui/Button.h"

#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace rampline::engine::ui {

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return sceneObject().GetComponent<Graphic>();
}

void Button::ApplyTint(bool restore) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = Target();
  if (!g) return;
  if (restore) {
    g->SetTint(Color{});
    return;
  }
  // Disabled wins over pressed, and pressed over normal. The multiplier scales alpha too: 0.5 on
  // opaque white gives 0.5 in all four channels.
  const Color& c = !(interactable && GroupsAllow()) ? disabledColor
                   : pressed_                       ? pressedColor
                                                    : normalColor;
  g->SetTint(
      {c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier});
}

bool Button::GroupsAllow() const {
  // The walk starts at the button's own object, and a disabled group does not block.
  for (const SceneObject* o = &sceneObject(); o; o = o->parent()) {
    const auto* group = o->GetComponent<CanvasGroup>();
    if (group && group->enabled() && !group->interactable) return false;
  }
  return true;
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupsAllow();
}

void Button::SetInteractable(bool value) {
  interactable = value;
  // Dropping the press means a button re-enabled later does not come back looking pressed.
  if (!interactable) pressed_ = false;
  ApplyTint();
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnCreate() { ApplyTint(); }
void Button::OnEnable() { ApplyTint(); }
void Button::OnDisable() {
  pressed_ = false;
  ApplyTint(true);
}
// Game code may flip `interactable` directly; keep the tint in step.
void Button::OnFrame() { ApplyTint(); }

void Button::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
  // Cleared without an interactability check, so a button locked mid-press still lets go.
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) { Press(); }

void PointerTrigger::OnPointerDown(const PointerEvent&) { onPointerDown.Invoke(); }
void PointerTrigger::OnPointerUp(const PointerEvent&) { onPointerUp.Invoke(); }
void PointerTrigger::OnPointerClick(const PointerEvent&) { onPointerClick.Invoke(); }

}  // namespace rampline::engine::ui
