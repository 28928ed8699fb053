#pragma once
// A pressable element: a click (press and release over it) invokes onClick while
// the button is interactable. Its target graphic is tinted for the normal,
// pressed and disabled states.
#include "engine/CallList.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace rampline::engine::ui {

class Button : public Component, public PointerHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Handle<Graphic> targetGraphic;  // the Graphic on the same object when empty
  Color normalColor{1.f, 1.f, 1.f, 1.f};
  Color pressedColor{200.f / 255.f, 200.f / 255.f, 200.f / 255.f, 1.f};
  Color disabledColor{200.f / 255.f, 200.f / 255.f, 200.f / 255.f, 128.f / 255.f};
  float colorMultiplier = 1.f;
  CallList onClick;

  // Interactable, active, and no CanvasGroup above it switched interaction off.
  bool IsInteractable() const;
  void SetInteractable(bool value);
  bool isPressed() const { return pressed_; }
  // Invokes onClick as a tap would; false (nothing happens) when not interactable.
  bool Press();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;

 private:
  Graphic* Target() const;
  bool GroupsAllow() const;
  void ApplyTint(bool restore = false);
  bool pressed_ = false;
};

// Raises its call lists on pointer down, up and click (for elements that act on
// touch-down, like a start area).
class PointerTrigger : public Component, public PointerHandler {
 public:
  CallList onPointerDown;
  CallList onPointerUp;
  CallList onPointerClick;

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;
};

}  // namespace rampline::engine::ui

namespace rampline::engine {
template <>
struct EnumNames<ui::Button::Transition> {
  static constexpr std::array<std::pair<const char*, ui::Button::Transition>, 2> kNames{{
      {"None", ui::Button::Transition::None},
      {"ColorTint", ui::Button::Transition::ColorTint},
  }};
};
}  // namespace rampline::engine
