#pragma once
// The web-view adverts on screen, as the phone's web views would show them: one canvas
// above every other, kept across scene loads. A full-screen page (interstitial or
// rewarded) is opaque and fills the screen with the creative its display content names —
// a picture, or a video played without sound — fitted above a bar with the promoted app's
// name ("$app_name$" of the display content) and an install button; it is marked as an
// advert and has a close button, which the back key presses too. The creative and the
// install button are the click areas; a rewarded page counts down to its reward. The
// banner runs along the bottom of the safe area. The host page is checked to be there but
// not rendered. Headless, a page closes by itself after `closeAfterSeconds` (a rewarded
// one with its reward). Input scripts reach the buttons as "CrossPromoWebViews/Page/Close",
// "CrossPromoWebViews/Page/Creative", "CrossPromoWebViews/Page/Install" and
// "CrossPromoWebViews/SafeArea/Banner".
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineSystem.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "platform/WebViewAdViews.h"

namespace rampline::engine {
class SceneObject;
namespace ui {
class RawImage;
class Text;
}  // namespace ui
}  // namespace rampline::engine

namespace rampline::platform {

class WebViewAdScreen final : public engine::EngineSystem {
 public:
  static constexpr const char* kRootName = "CrossPromoWebViews";
  static constexpr const char* kRecordName = "webViews";

  struct Settings {
    double closeAfterSeconds = 3.0;  // a headless page's life; a rewarded page's countdown
    bool endsAlone = false;          // pages close by themselves (headless runs)
  };
  enum class PageKind { Interstitial, Rewarded };

  // The screen of `engine`, installed with the "webViews" section of the stand-in
  // settings (ending alone when the run is headless) if it has none yet.
  static WebViewAdScreen& Of(engine::Engine& engine);
  static WebViewAdScreen& Install(engine::Engine& engine, Settings settings);

  WebViewAdScreen(engine::Engine& engine, Settings settings);
  ~WebViewAdScreen() override;

  // The web-view calls, on the main thread.
  void ShowBanner(const std::string& bannerId, const std::string& hostPagePath,
                  const std::string& displayContent);
  void HideBanner();
  void UnloadBanner();
  void ShowPage(PageKind kind, const std::string& adId, const std::string& hostPagePath,
                const std::string& displayContent, std::shared_ptr<IWebViewAdEventListener> listener);

  // What the player's touches do (also reachable by input scripts through the buttons).
  void PressClose();
  void PressCreative();
  void PressBanner();

  // Work handed over from any thread, carried out at the next frame.
  void Post(std::function<void()> work);

  bool pageShown() const { return !page_.adId.empty(); }
  // The page on screen has been up for its countdown and will not close by itself: when a
  // player closes it.
  bool closeAwaited() const {
    return pageShown() && !settings_.endsAlone && SecondsShown() >= settings_.closeAfterSeconds;
  }
  const std::string& shownBannerId() const { return bannerId_; }
  nlohmann::json State() const;

  void LateFrame(engine::Engine& engine) override;
  void Shutdown(engine::Engine& engine) override;

 private:
  struct Creative {
    std::shared_ptr<engine::Texture> texture;
    bool isVideo = false;
    std::string path;
  };
  struct Page {
    PageKind kind = PageKind::Interstitial;
    std::string adId;
    std::shared_ptr<IWebViewAdEventListener> listener;
    double shownAt = 0;
  };

  void Build();
  // The creative the display content names, ready to draw on `image`; empty with `error`.
  Creative LoadCreative(const std::string& hostPagePath, const std::string& displayContent,
                        engine::ui::RawImage& image, std::string* error);
  void ClosePage(bool rewardEarned);
  void StopVideo(engine::ui::RawImage* image);
  void FitCreative(engine::ui::RawImage& image, const engine::Texture& texture, float maxWidth,
                   float maxHeight);
  // The page's creative as wide as the screen and as tall as the space above the bottom bar.
  void FitPageCreative();
  double Now() const;
  double SecondsShown() const { return Now() - page_.shownAt; }
  void Record(const std::string& name, nlohmann::json details);

  engine::Engine& engine_;
  Settings settings_;
  Page page_;
  std::string bannerId_;
  std::string pageCreativePath_;
  std::string bannerCreativePath_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;

  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::SceneObject> pageObject_;
  engine::Handle<engine::SceneObject> bannerObject_;
  engine::Handle<engine::ui::RawImage> pageImage_;
  engine::Handle<engine::ui::RawImage> bannerImage_;
  engine::Handle<engine::ui::Text> countdown_;
  engine::Handle<engine::ui::Text> appName_;
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen the page's creative was fitted to
};

}  // namespace rampline::platform
