#include "platform/WebViewAdScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Sprite.h"
#include "engine/video/VideoPlayer.h"
#include "platform/StandinSettings.h"
#include "platform/StandinUi.h"

namespace rampline::platform {
namespace {

using engine::SceneObject;
namespace ui = engine::ui;
using standin_ui::AddText;
using standin_ui::Place;

// The banner's size in points, as the cross-promotion banners are cut.
constexpr float kBannerWidthPoints = 320.f;
constexpr float kBannerHeightPoints = 50.f;
// A video creative is drawn into a square texture of this side.
constexpr int kVideoTextureSide = 512;
// The page's creative fills the canvas's width and the height above the page's bottom
// bar (the app's name and the install button), centred in that space.
constexpr float kBottomBarShare = 0.25f;
constexpr float kCreativeHeightShare = 0.72f;

// Decides by extension alone, without opening the file, so ".MP4" counts as video and an unlisted
// extension goes to the picture decoder.
bool IsVideoPath(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The lambda takes an unsigned char because tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mp4" || ext == ".m4v" || ext == ".mov" || ext == ".webm" || ext == ".mkv";
}

// False when the file cannot be opened or the read breaks. An empty file counts as read and gives
// empty bytes, leaving the verdict to the decoder.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *bytes = std::move(out).str();
  return !in.bad();
}

// The promoted app's name the display content carries; empty when it has none.
std::string AppNameOf(const std::string& displayContent) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an object, so
  // it ends in the same empty name as valid JSON of another shape.
  const nlohmann::json content = nlohmann::json::parse(displayContent, nullptr, false);
  if (!content.is_object()) return {};
  auto name = content.find("$app_name$");
  return name != content.end() && name->is_string() ? name->get<std::string>() : std::string();
}

const char* KindName(WebViewAdScreen::PageKind kind) {
  return kind == WebViewAdScreen::PageKind::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// Settings are read only when no screen is installed yet; later calls return the existing one
// without looking at the section again.
WebViewAdScreen& WebViewAdScreen::Of(engine::Engine& engine) {
  if (auto* screen = engine.GetSystem<WebViewAdScreen>()) return *screen;
  const nlohmann::json section = StandinSettings::Section(kRecordName);
  Settings settings;
  settings.closeAfterSeconds = static_cast<decltype(settings.closeAfterSeconds)>(
      SettingNumber(section, "closeAfterSeconds", settings.closeAfterSeconds));
  // Without an explicit setting, pages close by themselves in headless runs, where nobody can
  // press the close button.
  settings.endsAlone = SettingBool(section, "endsAlone", StandinSettings::Options().headless);
  return Install(engine, settings);
}

// The first installation wins: if a screen exists, the settings passed here are ignored.
WebViewAdScreen& WebViewAdScreen::Install(engine::Engine& engine, Settings settings) {
  if (auto* screen = engine.GetSystem<WebViewAdScreen>()) return *screen;
  return *engine.AddSystem(std::make_unique<WebViewAdScreen>(engine, settings));
}

WebViewAdScreen::WebViewAdScreen(engine::Engine& engine, Settings settings)
    : engine_(engine), settings_(settings) {
  // The finite check is needed beside the comparison because NaN < 0 is false. Zero is accepted
  // and means a page can be closed with its reward at once.
  if (!std::isfinite(settings_.closeAfterSeconds) || settings_.closeAfterSeconds < 0) {
    engine::EngineLog::Warning("web view: closeAfterSeconds must be 0 or more; 3 s is used");
    settings_.closeAfterSeconds = 3.0;
  }
  // Registers this object as the screen other code reaches; Shutdown and the destructor both clear
  // that registration, so it does not outlive the object.
  SetWebViewAdScreen(this);
}

WebViewAdScreen::~WebViewAdScreen() { SetWebViewAdScreen(nullptr); }

void WebViewAdScreen::Shutdown(engine::Engine&) { SetWebViewAdScreen(nullptr); }

// Page timing uses unscaled time, so slowing or pausing the game's clock does not hold up the
// countdown.
double WebViewAdScreen::Now() const { return engine_.time().unscaledTime(); }

void WebViewAdScreen::Record(const std::string& name, nlohmann::json details) {
  // Time is rounded to milliseconds, so 12.34567 is recorded as 12.346.
  nlohmann::json line = {{"t", std::round(Now() * 1000.0) / 1000.0},
                         {"frame", engine_.time().frameCount()},
                         {"name", name}};
  // Details are merged into the same flat object, so a detail named "t", "frame" or "name" would
  // replace the standard field.
  for (auto& [key, value] : details.items()) line[key] = value;
  StandinSettings::Record(kRecordName, line);
}

// Queues work under the mutex for the next LateFrame, so other threads can hand over steps without
// touching the UI themselves.
void WebViewAdScreen::Post(std::function<void()> work) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(work));
}

void WebViewAdScreen::LateFrame(engine::Engine&) {
  std::vector<std::function<void()>> work;
  {
    // The queue is swapped out under the lock and run after its release. A step may therefore call
    // Post without deadlocking, and what it posts runs in the following frame.
    std::lock_guard lock(postedMutex_);
    work.swap(posted_);
  }
  for (auto& step : work) step();
  // Checked after the posted work, since a step may have just shown or closed a page.
  if (!pageShown()) return;
  // A resized window (or F11) fits the creative to the new screen.
  if (engine_.screen().width != fittedWidth_ || engine_.screen().height != fittedHeight_) FitPageCreative();
  const double left = settings_.closeAfterSeconds - SecondsShown();
  // Closing here counts as a full viewing, hence true. The return matters because ClosePage has
  // emptied page_, which the countdown below would read.
  if (settings_.endsAlone && left <= 0) {
    ClosePage(true);
    return;
  }
  if (auto* countdown = countdown_.get()) {
    if (page_.kind == PageKind::Rewarded) {
      // Rounding up keeps the number above zero until time is up: with 3 s required and 0.4 s
      // shown, 2.6 s remain and the text says 3.
      countdown->SetText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left)))
                                  : "Reward earned - close");
    } else {
      // Both kinds of page share this text object, so an interstitial must clear what an earlier
      // rewarded page left in it.
      countdown->SetText("");
    }
  }
}

// Made on first use, and again should a shutdown or a test world have taken it.
void WebViewAdScreen::Build() {
  // The handle tests false once its object is gone, and the whole tree, with every handle below,
  // is then made afresh.
  if (root_) return;
  // One above the test ad network's adverts: a promotion shown from an advert's turn stays in front.
  SceneObject* root = standin_ui::CreateOverlayRoot(engine_, kRootName, 1);
  root_ = root;

  SceneObject* safe = engine_.CreateObject("SafeArea", root);
  Place(safe, {0, 0}, {1, 1});
  safe->AddComponent<ui::SafeArea>();
  SceneObject* banner = engine_.CreateObject("Banner", safe);
  // Both anchors sit at the bottom centre, so the banner keeps its fixed size on wide screens
  // instead of stretching.
  Place(banner, {0.5f, 0}, {0.5f, 0}, {0, 0},
        {standin_ui::PointsInCanvasUnits(engine_, root, kBannerWidthPoints),
         standin_ui::PointsInCanvasUnits(engine_, root, kBannerHeightPoints)},
        {0.5f, 0.f});
  bannerImage_ = banner->AddComponent<ui::RawImage>();
  banner->AddComponent<ui::Button>()->onClick.listeners.Subscribe([this] { PressBanner(); });
  banner->SetActive(false);
  bannerObject_ = banner;

  // The page: opaque, as a web view over the game is, and its backdrop takes every touch
  // meant for the game.
  SceneObject* page = engine_.CreateObject("Page", root);
  Place(page, {0, 0}, {1, 1});
  page->AddComponent<ui::Image>()->color = {0.04f, 0.05f, 0.08f, 1.f};
  // The centre is 0.25 + 0.75 / 2 = 0.625 of the height. A creative at the full 0.72 share then
  // spans 0.265 to 0.985, clear of the bottom bar and the top edge.
  const float creativeCentre = kBottomBarShare + (1.f - kBottomBarShare) / 2.f;
  SceneObject* creative = engine_.CreateObject("Creative", page);
  Place(creative, {0.5f, creativeCentre}, {0.5f, creativeCentre});
  pageImage_ = creative->AddComponent<ui::RawImage>();
  auto* click = creative->AddComponent<ui::Button>();
  click->transition = ui::Button::Transition::None;
  click->onClick.listeners.Subscribe([this] { PressCreative(); });

  // The bottom bar: what is promoted and the way to get it.
  appName_ = AddText(engine_, page, "AppName", 72.f, ui::TextAnchor::MiddleCenter, {1, 1, 1, 1});
  Place(&appName_->sceneObject(), {0.05f, 0.15f}, {0.95f, 0.22f});
  SceneObject* install = engine_.CreateObject("Install", page);
  Place(install, {0.5f, 0.085f}, {0.5f, 0.085f}, {0, 0}, {620.f, 150.f});
  install->AddComponent<ui::Image>()->color = {0.16f, 0.62f, 0.32f, 1.f};
  // The install button takes the same path as a tap on the creative, so listeners cannot tell the
  // two apart.
  install->AddComponent<ui::Button>()->onClick.listeners.Subscribe([this] { PressCreative(); });
  AddText(engine_, install, "Label", 64.f, ui::TextAnchor::MiddleCenter, {1, 1, 1, 1})->SetText("INSTALL");
  countdown_ = AddText(engine_, page, "Countdown", 56.f, ui::TextAnchor::MiddleCenter,
                       {1.f, 0.85f, 0.3f, 1.f});
  Place(&countdown_->sceneObject(), {0, 0.22f}, {1, 0.25f});

  // Marked as an advert, as stores require of a promotion.
  SceneObject* badge = engine_.CreateObject("AdBadge", page);
  Place(badge, {0, 1}, {0, 1}, {40.f, -40.f}, {150.f, 90.f}, {0.f, 1.f});
  badge->AddComponent<ui::Image>()->color = {1.f, 0.82f, 0.25f, 1.f};
  AddText(engine_, badge, "Label", 56.f, ui::TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.1f, 1.f})
      ->SetText("AD");

  SceneObject* close = engine_.CreateObject("Close", page);
  Place(close, {1, 1}, {1, 1}, {-40.f, -40.f}, {140.f, 140.f}, {1.f, 1.f});
  close->AddComponent<ui::Image>()->color = {0.2f, 0.2f, 0.24f, 0.9f};
  auto* closeButton = close->AddComponent<ui::Button>();
  closeButton->onClick.listeners.Subscribe([this] { PressClose(); });
  AddText(engine_, close, "Label", 80.f, ui::TextAnchor::MiddleCenter, {1, 1, 1, 1})->SetText("X");
  // The back key goes through the close button, so leaving early forfeits the reward by the same
  // rule in PressClose.
  page->AddComponent<ui::BackKey>()->button = closeButton;
  page->SetActive(false);
  pageObject_ = page;
}

// Success is signalled by a texture in the result; callers test that and not the path, which may
// be filled in on failure. Every failure sets the error text. The file checks come before the
// image is touched, so a missing file leaves its current content, while a later failure leaves it
// without a texture.
WebViewAdScreen::Creative WebViewAdScreen::LoadCreative(const std::string& hostPagePath,
                                                        const std::string& displayContent,
                                                        ui::RawImage& image, std::string* error) {
  Creative creative;
  std::error_code fileError;
  if (!std::filesystem::is_regular_file(hostPagePath, fileError)) {
    *error = "no host page at " + hostPagePath;
    return creative;
  }
  // One handler covers malformed JSON, an absent key and a value that is not a string, as the
  // library throws for each.
  try {
    creative.path = nlohmann::json::parse(displayContent).at("$asset_path_0$").get<std::string>();
  } catch (const std::exception&) {
    *error = "the display content names no creative: " + displayContent;
    return creative;
  }
  if (!std::filesystem::is_regular_file(creative.path, fileError)) {
    *error = "no creative at " + creative.path;
    return creative;
  }
  // The old player must go before a new creative arrives, or it would keep running on the same
  // object beside the new picture or video.
  StopVideo(&image);
  if (IsVideoPath(creative.path)) {
    const auto side = static_cast<size_t>(kVideoTextureSide);
    // Four zero bytes per pixel, 512 * 512 * 4 = 1,048,576 in all, give the player a blank target
    // until it draws its first frame.
    creative.texture = std::make_shared<engine::Texture>(kVideoTextureSide, kVideoTextureSide,
                                                         std::vector<uint8_t>(side * side * 4, 0));
    creative.texture->name = "web view video " + creative.path;
    auto* player = image.sceneObject().AddComponent<engine::video::VideoPlayer>();
    player->url = creative.path;
    player->targetTexture = creative.texture;
    player->isLooping = true;
    player->Play();
    // A player that fails on starting is removed again, and the empty result tells the caller to
    // report the failure.
    if (player->failed()) {
      *error = "cannot play the video " + creative.path;
      StopVideo(&image);
      return {};
    }
    creative.isVideo = true;
  } else {
    std::string bytes, decodeError;
    // An unreadable file skips decoding and leaves decodeError empty, so the message below then
    // ends after the path.
    if (ReadWholeFile(creative.path, &bytes)) creative.texture = ui::DecodeImage(bytes, &decodeError);
    if (!creative.texture) {
      *error = "cannot decode the picture " + creative.path + (decodeError.empty() ? "" : ": " + decodeError);
      return {};
    }
    creative.texture->name = "web view picture " + creative.path;
  }
  image.texture = creative.texture;
  return creative;
}

// Accepts null, because the images do not exist before the first Build. The texture is released
// for still pictures too, which have no player.
void WebViewAdScreen::StopVideo(ui::RawImage* image) {
  if (!image) return;
  if (auto* player = image->sceneObject().GetComponent<engine::video::VideoPlayer>()) {
    player->Stop();
    engine_.Destroy(player);
  }
  image->texture.reset();
}

void WebViewAdScreen::FitPageCreative() {
  ui::RawImage* image = pageImage_.get();
  // Nothing to fit until a creative has been loaded.
  if (!image || !image->texture) return;
  // The canvas in its own units: the window's size undone by the scaler.
  const engine::Screen& screen = engine_.screen();
  const auto* scaler = root_->GetComponent<ui::CanvasScaler>();
  // The floor of 0.01 keeps the divisions below from dividing by zero when the scaler reports no
  // size.
  const float scale =
      std::max(scaler ? scaler->ComputeScaleFactor(screen.width, screen.height) : 1.f, 0.01f);
  FitCreative(*image, *image->texture, screen.width / scale, screen.height / scale * kCreativeHeightShare);
  // Remembering the size fitted to lets LateFrame refit only when the window changes.
  fittedWidth_ = screen.width;
  fittedHeight_ = screen.height;
}

void WebViewAdScreen::FitCreative(ui::RawImage& image, const engine::Texture& texture, float maxWidth,
                                  float maxHeight) {
  // Fits to the width first and falls back to the height, keeping the proportions. In a space of
  // 1080 by 1382.4, a 200 by 100 picture becomes 1080 by 540; a 100 by 200 one would be 2160 high,
  // so it becomes 691.2 by 1382.4. A texture without height is treated as square.
  const float aspect = texture.height > 0 ? static_cast<float>(texture.width) / texture.height : 1.f;
  float width = maxWidth, height = maxWidth / aspect;
  if (height > maxHeight) {
    height = maxHeight;
    width = maxHeight * aspect;
  }
  auto* rect = image.sceneObject().GetComponent<ui::RectTransform>();
  // The creative's two anchors coincide, so sizeDelta is its actual size and not an offset from
  // its parent's.
  rect->sizeDelta = {width, height};
}

// ---- banner ----------------------------------------------------------------------------

void WebViewAdScreen::ShowBanner(const std::string& bannerId, const std::string& hostPagePath,
                                 const std::string& displayContent) {
  Build();
  // Copied before bannerId_ changes, so the replaced banner is reported under its own id. Showing
  // the same id again reloads it without an override event.
  const std::string previous = bannerId_;
  if (!previous.empty() && previous != bannerId) {
    SendWebViewProxyEvent(kBannerProxyName, "OnBannerOverriden", previous);
  }
  bannerId_ = bannerId;
  std::string error;
  Creative creative = LoadCreative(hostPagePath, displayContent, *bannerImage_, &error);
  // On failure the banner object is hidden as well, so no earlier banner stays visible under the
  // new id.
  if (!creative.texture) {
    engine::EngineLog::Warning("web view: cannot show banner " + bannerId + ": " + error);
    bannerObject_->SetActive(false);
    Record("bannerFailed", {{"id", bannerId}, {"error", error}});
    SendWebViewProxyEvent(kBannerProxyName, "OnBannerFailedToShow", bannerId);
    return;
  }
  bannerCreativePath_ = creative.path;
  bannerObject_->SetActive(true);
  Record("bannerShown", {{"id", bannerId}, {"creative", creative.path}});
  SendWebViewProxyEvent(kBannerProxyName, "OnBannerShown", bannerId);
}

// Hiding keeps the id and the creative, so the banner still counts as loaded and UnloadBanner can
// report it later.
void WebViewAdScreen::HideBanner() {
  if (bannerObject_) bannerObject_->SetActive(false);
  if (bannerId_.empty()) return;
  Record("bannerHidden", {{"id", bannerId_}});
  SendBannerAdAction(bannerId_, "hidden", "");
}

void WebViewAdScreen::UnloadBanner() {
  if (bannerObject_) bannerObject_->SetActive(false);
  StopVideo(bannerImage_.get());
  bannerCreativePath_.clear();
  // The id is cleared before the event goes out, so a second unload sends nothing and a handler
  // that shows a new banner does not lose its id.
  const std::string unloaded = std::exchange(bannerId_, std::string());
  if (unloaded.empty()) return;
  Record("bannerUnloaded", {{"id", unloaded}});
  SendWebViewProxyEvent(kBannerProxyName, "OnBannerUnloaded", unloaded);
}

void WebViewAdScreen::PressBanner() {
  // A hidden banner keeps its id, so the id alone does not prove that there is something on screen
  // to click.
  if (bannerId_.empty() || !bannerObject_ || !bannerObject_->activeSelf()) return;
  Record("bannerClicked", {{"id", bannerId_}});
  SendWebViewProxyEvent(kBannerProxyName, "OnBannerClicked", bannerId_);
}

// ---- full-screen pages -----------------------------------------------------------------

void WebViewAdScreen::ShowPage(PageKind kind, const std::string& adId, const std::string& hostPagePath,
                               const std::string& displayContent,
                               std::shared_ptr<IWebViewAdEventListener> listener) {
  // Must come first, as the loading below dereferences pageImage_, which Build creates.
  Build();
  // The page already on screen stays as it is: showing it again changes nothing.
  if (pageShown() && page_.adId == adId) return;
  // One page at a time, as one web view: a new page closes the one before, unrewarded.
  if (pageShown()) ClosePage(false);
  std::string error;
  Creative creative = LoadCreative(hostPagePath, displayContent, *pageImage_, &error);
  // page_ is not yet set here, so a failed page leaves nothing to close and no hidden event
  // follows. A rewarded page reports the failure as "shown" with "false", an interstitial as its
  // own event.
  if (!creative.texture) {
    engine::EngineLog::Warning(std::string("web view: cannot show ") + KindName(kind) + " " + adId +
                               ": " + error);
    Record("pageFailed", {{"kind", KindName(kind)}, {"id", adId}, {"error", error}});
    if (kind == PageKind::Rewarded) {
      if (listener) listener->OnAdEventReceived(adId, "shown", "false");
    } else {
      SendWebViewProxyEvent(kInterstitialProxyName, "OnAdFailedToShow", adId);
    }
    return;
  }
  // The start time is taken once loading has succeeded, and the countdown and the reward check
  // both measure from it. The page state is complete before any event is sent, so a handler
  // already finds the page showing.
  page_ = {kind, adId, std::move(listener), Now()};
  pageCreativePath_ = creative.path;
  FitPageCreative();
  appName_->SetText(AppNameOf(displayContent));
  pageObject_->SetActive(true);
  Record("pageShown", {{"kind", KindName(kind)}, {"id", adId}, {"creative", creative.path},
                       {"video", creative.isVideo}});
  if (kind == PageKind::Rewarded) {
    page_.listener->OnAdEventReceived(adId, "shown", "true");
  } else {
    SendWebViewProxyEvent(kInterstitialProxyName, "OnAdShown", adId);
  }
}

// A click is only reported; the page stays open and its countdown runs on.
void WebViewAdScreen::PressCreative() {
  if (!pageShown()) return;
  Record("pageClicked", {{"kind", KindName(page_.kind)}, {"id", page_.adId}});
  if (page_.kind == PageKind::Rewarded) {
    page_.listener->OnAdEventReceived(page_.adId, "click", "");
  } else {
    SendWebViewProxyEvent(kInterstitialProxyName, "OnAdClicked", page_.adId);
  }
}

void WebViewAdScreen::PressClose() {
  if (!pageShown()) return;
  // Closing is allowed at any moment, but the reward needs the full time: with 3 s required, a
  // press at 2.9 s passes false and one at 3.0 s passes true.
  ClosePage(SecondsShown() >= settings_.closeAfterSeconds);
}

void WebViewAdScreen::ClosePage(bool rewardEarned) {
  // The state is moved out first, so a handler that shows another page from the hidden event does
  // not have it wiped here. The local copy also keeps the listener alive through its call.
  Page closed = std::exchange(page_, Page{});
  pageCreativePath_.clear();
  if (pageObject_) pageObject_->SetActive(false);
  StopVideo(pageImage_.get());
  // Interstitials are never granted a reward, even when their full time has run and the caller
  // passes true.
  const bool granted = closed.kind == PageKind::Rewarded && rewardEarned;
  Record("pageHidden", {{"kind", KindName(closed.kind)}, {"id", closed.adId}, {"rewarded", granted}});
  if (closed.kind == PageKind::Rewarded) {
    closed.listener->OnAdEventReceived(closed.adId, "hidden", granted ? "true" : "false");
  } else {
    SendWebViewProxyEvent(kInterstitialProxyName, "OnAdHidden", closed.adId);
  }
}

// Banner and page are null when there is none. A hidden but loaded banner still appears, with
// "visible" false.
nlohmann::json WebViewAdScreen::State() const {
  nlohmann::json state = {{"endsAlone", settings_.endsAlone},
                          {"closeAfterSeconds", settings_.closeAfterSeconds}};
  state["banner"] = bannerId_.empty()
                        ? nlohmann::json(nullptr)
                        : nlohmann::json{{"id", bannerId_},
                                         {"visible", bannerObject_ && bannerObject_->activeSelf()},
                                         {"creative", bannerCreativePath_}};
  state["page"] = !pageShown() ? nlohmann::json(nullptr)
                               : nlohmann::json{{"kind", KindName(page_.kind)},
                                                {"id", page_.adId},
                                                {"creative", pageCreativePath_}};
  return state;
}

}  // namespace rampline::platform
