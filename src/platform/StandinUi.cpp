#include "platform/StandinUi.h"

#include <algorithm>

namespace rampline::platform::standin_ui {

using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;

ui::RectTransform* Place(SceneObject* object, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                         Vec2 pivot) {
  auto* rect = object->GetComponent<ui::RectTransform>();
  if (!rect) rect = object->AddComponent<ui::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  rect->pivot = pivot;
  return rect;
}

ui::Text* AddText(engine::Engine& engine, SceneObject* parent, const char* name, float size,
                  ui::TextAnchor alignment, engine::Color color) {
  SceneObject* object = engine.CreateObject(name, parent);
  Place(object, {0, 0}, {1, 1});
  auto* text = object->AddComponent<ui::Text>();
  text->fontSize = size;
  text->alignment = alignment;
  text->color = color;
  text->raycastTarget = false;
  text->richText = false;
  text->shadowColor = {0.f, 0.f, 0.f, 0.6f};
  return text;
}

SceneObject* CreateOverlayRoot(engine::Engine& engine, const char* name, int sortingOffset) {
  SceneObject* root = engine.CreateObject(name);
  engine.DontDestroyOnLoad(root);
  Place(root, {0, 0}, {1, 1});
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortingOrder = kOverlaySortingOrder + sortingOffset;
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1080.f, 1920.f};
  scaler->matchWidthOrHeight = 0.5f;
  return root;
}

float PointsInCanvasUnits(engine::Engine& engine, SceneObject* overlayRoot, float points) {
  auto* scaler = overlayRoot->GetComponent<ui::CanvasScaler>();
  const float canvasScale =
      scaler ? scaler->ComputeScaleFactor(engine.screen().width, engine.screen().height) : 1.f;
  // Points become pixels by dpi / 160, and pixels become canvas units by dividing by the canvas
  // scale: 50 points at 320 dpi are 100 pixels, which at a scale of 0.5 are 200 units. The floor
  // of 0.01 prevents a division by zero.
  return points * engine.screen().dpi / 160.f / std::max(canvasScale, 0.01f);
}

}  // namespace rampline::platform::standin_ui
