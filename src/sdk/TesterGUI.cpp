/*
 * A hidden test panel opened by tapping the four screen corners in order. OnFrame passes new
 * touches to Tap, which advances nextCorner_ through CornerOf and kSequence; the fourth correct
 * tap builds the panel if needed and toggles it. Its buttons call the SDK's static methods
 * directly. The same sequence closes the panel again.
 */
#include "sdk/TesterGUI.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

namespace ui = engine::ui;
constexpr int kSortingOrder = 32700;
// Corners in unlock order: top left, top right, bottom right, bottom left.
constexpr int kSequence[] = {0, 1, 2, 3};

// Anchors are fractions of the parent, and with zero offset and size the rectangle fills exactly
// the area between them.
ui::RectTransform* Place(engine::SceneObject* object, engine::Vec2 min, engine::Vec2 max) {
  auto* rect = object->GetComponent<ui::RectTransform>();
  if (!rect) rect = object->AddComponent<ui::RectTransform>();
  rect->anchorMin = min;
  rect->anchorMax = max;
  rect->anchoredPosition = {0.f, 0.f};
  rect->sizeDelta = {0.f, 0.f};
  return rect;
}

}  // namespace

void TesterGUI::OnCreate() { engine::EngineLog::Info("Tovik :: TesterGUI ready (tap the corners to open)"); }

bool TesterGUI::IsShown() const { return panel_ && panel_->activeSelf(); }

int TesterGUI::CornerOf(engine::Vec2 p) const {
  const float w = static_cast<float>(engine().screen().width);
  const float h = static_cast<float>(engine().screen().height);
  // Measuring by the shorter side gives square corner zones of the same size in portrait and
  // landscape.
  const float reach = kCornerFraction * std::min(w, h);
  // The origin is at the bottom left, so a small y means the bottom edge.
  const bool left = p.x <= reach, right = p.x >= w - reach;
  const bool bottom = p.y <= reach, top = p.y >= h - reach;
  if (top && left) return 0;
  if (top && right) return 1;
  if (bottom && right) return 2;
  if (bottom && left) return 3;
  return -1;
}

void TesterGUI::Tap(engine::Vec2 position) {
  // Unscaled time keeps the limit working while the game's time scale is zero.
  const float now = engine().time().unscaledTime();
  // The limit runs from the first tap of the sequence, not from the previous one.
  if (nextCorner_ > 0 && now - sequenceStarted_ > kUnlockSeconds) nextCorner_ = 0;
  const int corner = CornerOf(position);
  if (corner != kSequence[nextCorner_]) {
    // A wrong tap resets the sequence, but one in the top left corner counts as a new first tap.
    // Top left, top right, top left therefore leaves nextCorner_ at 1, waiting for the top right.
    nextCorner_ = corner == kSequence[0] ? 1 : 0;
    if (nextCorner_ == 1) sequenceStarted_ = now;
    return;
  }
  if (nextCorner_ == 0) sequenceStarted_ = now;
  if (++nextCorner_ < 4) return;
  nextCorner_ = 0;
  Build();
  // Build leaves the panel inactive, so the first toggle shows it.
  panel_->SetActive(!panel_->activeSelf());
}

void TesterGUI::OnFrame() {
  for (const engine::Touch& touch : engine().input().touches()) {
    // Only the start of a touch counts; a finger held down would otherwise register again on every
    // frame.
    if (touch.phase == engine::TouchPhase::Began) Tap(touch.position);
  }
}

void TesterGUI::Build() {
  if (panel_) return;
  engine::Engine& e = engine();
  engine::SceneObject* root = e.CreateObject("Panel", &sceneObject());
  Place(root, {0.f, 0.f}, {1.f, 1.f});
  root->AddComponent<ui::Canvas>()->sortingOrder = kSortingOrder;
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1080.f, 1920.f};
  scaler->matchWidthOrHeight = 0.5f;
  engine::SceneObject* back = e.CreateObject("Background", root);
  Place(back, {0.1f, 0.15f}, {0.9f, 0.85f});
  back->AddComponent<ui::Image>()->color = {0.05f, 0.05f, 0.08f, 0.9f};

  struct Entry {
    const char* name;
    const char* label;
    std::function<void()> action;
  };
  const std::vector<Entry> entries = {
      {"ShowInterstitial", "Show interstitial", [] { Tovik::ShowInterstitial("TesterGUI"); }},
      {"ShowRewarded", "Show rewarded", [] { Tovik::ShowRewarded("TesterGUI"); }},
      {"ShowBanner", "Show banner", [] { Tovik::ShowBanner(); }},
      {"HideBanner", "Hide banner", [] { Tovik::HideBanner(); }},
      {"SendEvent", "Send test event", [] { Tovik::SendEvent("tester_gui_event"); }},
      {"FetchRemoteConfig", "Fetch remote config",
       [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }},
      {"CrashLog", "Crash report message", [] { Tovik::CrashlyticsLogMessage("TesterGUI message"); }},
  };
  const float rows = static_cast<float>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Rows fill the background from the top, with a tenth of a row free above and below each
    // button. With 7 entries, the first button spans about 0.871 to 0.986 of the height and the
    // last about 0.014 to 0.129.
    const float top = 1.f - static_cast<float>(i) / rows;
    engine::SceneObject* button = e.CreateObject(entries[i].name, back);
    Place(button, {0.08f, top - 0.9f / rows}, {0.92f, top - 0.1f / rows});
    button->AddComponent<ui::Image>()->color = {0.25f, 0.35f, 0.6f, 1.f};
    button->AddComponent<ui::Button>()->onClick.listeners.Subscribe(entries[i].action);
    engine::SceneObject* label = e.CreateObject("Label", button);
    Place(label, {0.f, 0.f}, {1.f, 1.f});
    auto* text = label->AddComponent<ui::Text>();
    text->SetText(entries[i].label);
    text->fontSize = 40.f;
    text->alignment = ui::TextAnchor::MiddleCenter;
    // The label covers the whole button, so it is taken out of raycasts to leave taps to the
    // button's image.
    text->raycastTarget = false;
  }
  root->SetActive(false);
  // Set last, as a non-null panel_ is what marks the panel as built and makes later calls return
  // at once.
  panel_ = root;
}

}  // namespace rampline::sdk
