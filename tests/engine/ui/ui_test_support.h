#pragma once
// A small world for UI tests: an engine on the shipped content, a screen of a
// chosen size, a root canvas, and helpers to add elements and tap the screen.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace rampline::engine::ui::testing {

class UiWorld {
 public:
  explicit UiWorld(int width = 1280, int height = 720) : engine_(Config()) {
    RegisterUiTypes();
    InstallUi(engine_);
    SetScreen(width, height);
    canvasObject_ = engine_.CreateObject("Canvas");
    canvas_ = canvasObject_->AddComponent<Canvas>();
  }

  Engine& engine() { return engine_; }
  SceneObject& canvasObject() { return *canvasObject_; }
  Canvas& canvas() { return *canvas_; }

  void SetScreen(int width, int height) {
    engine_.screen().width = width;
    engine_.screen().height = height;
  }
  CanvasScaler& AddScaler(Vec2 reference, float match) {
    auto* s = canvasObject_->AddComponent<CanvasScaler>();
    s->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s->referenceResolution = reference;
    s->matchWidthOrHeight = match;
    return *s;
  }

  // An element with a RectTransform under `parent` (the canvas when null).
  SceneObject* Element(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                       Vec2 size, SceneObject* parent = nullptr, Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject* o = engine_.CreateObject(name, parent ? parent : canvasObject_);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return o;
  }

  void Frame() { engine_.RunFrame(1.0 / 60.0); }
  void Tap(Vec2 at, int finger = 1) {
    engine_.input().InjectTouch(finger, TouchPhase::Began, at);
    Frame();
    engine_.input().InjectTouch(finger, TouchPhase::Ended, at);
    Frame();
  }

 private:
  static EngineConfig Config() {
    EngineConfig c;
    c.contentRoot = RAMPLINE_CONTENT_DIR;
    return c;
  }
  Engine engine_;
  SceneObject* canvasObject_ = nullptr;
  Canvas* canvas_ = nullptr;
};

}  // namespace rampline::engine::ui::testing
