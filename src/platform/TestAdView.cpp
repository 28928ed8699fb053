// The test ad network's adverts on screen: one canvas above every other, kept
// across scene loads. The full-screen advert names its format and placement,
// counts down in real seconds, and has a close button and a click area; the
// banner runs along the bottom of the safe area. Input scripts reach the buttons
// as "TestAdNetwork/Advert/Close" and "TestAdNetwork/Advert/ClickArea".
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "platform/StandinUi.h"
#include "platform/TestAdNetwork.h"

namespace rampline::platform {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;
using standin_ui::AddText;
using standin_ui::Place;

// The banner's height in points (density-independent pixels at 160 dpi).
constexpr float kBannerPoints = 50.f;

class UiTestAdView final : public TestAdView {
 public:
  UiTestAdView(engine::Engine& engine, TestAdNetwork& network) : engine_(engine), network_(network) {}

  void ShowAdvert(AdFormat format, const std::string& placement) override {
    Build();
    format_ = format;
    title_->SetText(std::string("TEST ADVERT - ") +
                    (format == AdFormat::Rewarded ? "rewarded video" : "interstitial"));
    placement_->SetText("placement: " + placement);
    countdown_->SetText("");
    advert_->SetActive(true);
  }

  void UpdateAdvert(double secondsLeft, bool rewardEarned) override {
    if (!advert_) return;
    if (secondsLeft > 0) {
      countdown_->SetText(std::to_string(static_cast<int>(std::ceil(secondsLeft))));
    } else {
      countdown_->SetText(format_ == AdFormat::Rewarded && rewardEarned ? "Reward earned - close"
                                                                        : "Close the advert");
    }
  }

  void HideAdvert() override {
    if (advert_) advert_->SetActive(false);
  }

  void ShowBanner(const std::string& label) override {
    Build();
    bannerLabel_->SetText(label);
    banner_->SetActive(true);
  }

  void HideBanner() override {
    if (banner_) banner_->SetActive(false);
  }

 private:
  // Made on first use, and again should a shutdown or a test world have taken it.
  void Build() {
    if (root_) return;
    SceneObject* root = standin_ui::CreateOverlayRoot(engine_, TestAdNetwork::kNetworkName);
    root_ = root;

    // The banner: full width along the bottom of the safe area.
    SceneObject* safe = engine_.CreateObject("SafeArea", root);
    Place(safe, {0, 0}, {1, 1});
    safe->AddComponent<ui::SafeArea>();
    SceneObject* banner = engine_.CreateObject("Banner", safe);
    const float bannerHeight = standin_ui::PointsInCanvasUnits(engine_, root, kBannerPoints);
    Place(banner, {0, 0}, {1, 0}, {0, 0}, {0, bannerHeight}, {0.5f, 0.f});
    banner->AddComponent<ui::Image>()->color = {0.95f, 0.78f, 0.18f, 1.f};
    banner->AddComponent<ui::Button>()->onClick.listeners.Subscribe([this] { network_.PressBannerClick(); });
    bannerLabel_ = AddText(engine_, banner, "Label", bannerHeight * 0.5f, ui::TextAnchor::MiddleCenter,
                           {0.1f, 0.1f, 0.1f, 1.f});
    bannerLabel_->shadowColor = {0, 0, 0, 0};
    banner->SetActive(false);
    banner_ = banner;

    // The full-screen advert: opaque, as a real one is, and its backdrop takes every touch
    // meant for the game.
    SceneObject* advert = engine_.CreateObject("Advert", root);
    Place(advert, {0, 0}, {1, 1});
    advert->AddComponent<ui::Image>()->color = {0.07f, 0.08f, 0.12f, 1.f};
    title_ = AddText(engine_, advert, "Title", 64.f, ui::TextAnchor::UpperCenter, {1, 1, 1, 1});
    Place(&title_->sceneObject(), {0, 0.8f}, {1, 0.9f});
    placement_ = AddText(engine_, advert, "Placement", 40.f, ui::TextAnchor::UpperCenter,
                         {0.75f, 0.8f, 0.9f, 1.f});
    Place(&placement_->sceneObject(), {0, 0.74f}, {1, 0.8f});
    countdown_ = AddText(engine_, advert, "Countdown", 96.f, ui::TextAnchor::MiddleCenter,
                         {1.f, 0.85f, 0.3f, 1.f});
    Place(&countdown_->sceneObject(), {0, 0.12f}, {1, 0.26f});

    SceneObject* click = engine_.CreateObject("ClickArea", advert);
    Place(click, {0.1f, 0.32f}, {0.9f, 0.68f});
    click->AddComponent<ui::Image>()->color = {0.2f, 0.45f, 0.85f, 1.f};
    click->AddComponent<ui::Button>()->onClick.listeners.Subscribe([this] { network_.PressClick(); });
    AddText(engine_, click, "Label", 56.f, ui::TextAnchor::MiddleCenter, {1, 1, 1, 1})
        ->SetText("Tap to visit the advertiser");

    SceneObject* close = engine_.CreateObject("Close", advert);
    Place(close, {1, 1}, {1, 1}, {-40.f, -40.f}, {140.f, 140.f}, {1.f, 1.f});
    close->AddComponent<ui::Image>()->color = {0.85f, 0.2f, 0.2f, 1.f};
    auto* closeButton = close->AddComponent<ui::Button>();
    closeButton->onClick.listeners.Subscribe([this] { network_.PressClose(); });
    AddText(engine_, close, "Label", 80.f, ui::TextAnchor::MiddleCenter, {1, 1, 1, 1})->SetText("X");
    // The back key closes the advert as its close button does.
    advert->AddComponent<ui::BackKey>()->button = closeButton;
    advert->SetActive(false);
    advert_ = advert;
  }

  engine::Engine& engine_;
  TestAdNetwork& network_;
  AdFormat format_ = AdFormat::Interstitial;
  engine::Handle<SceneObject> root_;
  engine::Handle<SceneObject> advert_;
  engine::Handle<SceneObject> banner_;
  engine::Handle<ui::Text> title_;
  engine::Handle<ui::Text> placement_;
  engine::Handle<ui::Text> countdown_;
  engine::Handle<ui::Text> bannerLabel_;
};

}  // namespace

std::unique_ptr<TestAdView> MakeTestAdView(engine::Engine& engine, TestAdNetwork& network) {
  return std::make_unique<UiTestAdView>(engine, network);
}

}  // namespace rampline::platform
