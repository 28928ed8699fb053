#pragma once
// Building blocks of the stand-ins' own screens (the test ad network's adverts, the
// web-view adverts): one overlay canvas above everything the game authors, and plainly
// styled rectangles and labels placed by anchors.
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace rampline::platform::standin_ui {

// Above every canvas the game authors.
constexpr int kOverlaySortingOrder = 32000;

// Sets (adding it when missing) the object's rectangle.
engine::ui::RectTransform* Place(engine::SceneObject* object, engine::Vec2 anchorMin,
                                 engine::Vec2 anchorMax, engine::Vec2 position = {0, 0},
                                 engine::Vec2 size = {0, 0}, engine::Vec2 pivot = {0.5f, 0.5f});

// A label filling its parent, without rich text and without catching touches.
engine::ui::Text* AddText(engine::Engine& engine, engine::SceneObject* parent, const char* name,
                          float size, engine::ui::TextAnchor alignment, engine::Color color);

// A root object kept across scene loads with a full-screen canvas drawn `sortingOffset`
// above the overlay order, scaled from a 1080 x 1920 portrait reference.
engine::SceneObject* CreateOverlayRoot(engine::Engine& engine, const char* name, int sortingOffset = 0);

// The canvas units that `points` (density-independent pixels at 160 dpi) take on this screen.
float PointsInCanvasUnits(engine::Engine& engine, engine::SceneObject* overlayRoot, float points);

}  // namespace rampline::platform::standin_ui
