/*
 * Translates calls named by strings into calls on the running engine's test ad network, and the
 * network's events into named messages to the proxy. Install registers a Statics object, whose
 * "getInstance" hands out one shared Plugin. "initialize" attaches the event handlers, so results
 * of loads and shows are reported only once it has run. Those commands return an empty value;
 * their outcomes come later through Answer. Banner opening and closing are the exception: Plugin
 * reports them itself by comparing visibility around the call.
 */
#include "platform/AlternativeAdsPlugin.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/TestAdNetwork.h"

namespace rampline::platform {
namespace {

// The plugin's one instance: it drives the network of the running engine and turns
// the network's callbacks into named answers to the proxy.
class Plugin final : public NativeObject, public std::enable_shared_from_this<Plugin> {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    TestAdNetwork* network = Network();
    if (!network) {
      engine::EngineLog::Warning(std::string(AlternativeAdsPlugin::kClassName) + "." + std::string(method) +
                                 ": no engine runs");
      return {};
    }
    TestAdNetwork& n = *network;
    if (method == "initialize") {
      // With fewer than three arguments the earlier ids stay, and start-up still runs.
      if (args.size() >= 3) {
        interstitialId_ = AsString(args[0]);
        videoId_ = AsString(args[1]);
        bannerId_ = AsString(args[2]);
      }
      Subscribe(n);
      n.Init(interstitialId_ + "/" + videoId_ + "/" + bannerId_);
      return {};
    }
    if (method == "setTestMode") {
      testMode_ = !args.empty() && AsBool(args[0]);
      n.SetMetaData("test_mode", testMode_ ? "true" : "false");
      return {};
    }
    if (method == "setConsent") {
      n.SetConsent(!args.empty() && AsBool(args[0]));
      return {};
    }
    // The comma runs the void call, then yields the empty value this method has to return.
    if (method == "loadInterstitial") return n.LoadInterstitial(), NativeValue{};
    if (method == "isInterstitialLoaded") return n.IsInterstitialReady();
    if (method == "isInterstitialLoading") return n.interstitialLoading();
    if (method == "showInterstitial") return n.ShowInterstitial(interstitialId_), NativeValue{};
    if (method == "loadRewardedVideo") return n.LoadRewardedVideo(), NativeValue{};
    if (method == "isRewardedVideoLoaded") return n.IsRewardedVideoAvailable();
    // The format is checked too, so another kind of advert on screen does not count as a rewarded
    // video.
    if (method == "isRewardedVideoShown") return n.onScreen() && n.onScreenFormat() == AdFormat::Rewarded;
    if (method == "showRewardedVideo") return n.ShowRewardedVideo(videoId_), NativeValue{};
    if (method == "loadBanner") return n.LoadBanner(BannerSize::Smart, BannerPosition::Bottom), NativeValue{};
    if (method == "isBannerLoaded") return n.bannerLoaded();
    if (method == "showBanner") {
      const bool wasVisible = n.bannerVisible();
      n.DisplayBanner();
      // Answers only a change from hidden to visible; showing a visible banner again, or a call
      // that leaves it hidden, sends nothing.
      if (!wasVisible && n.bannerVisible()) Answer("OnBannerOpened");
      return {};
    }
    if (method == "hideBanner") {
      const bool wasVisible = n.bannerVisible();
      n.HideBanner();
      if (wasVisible) Answer("OnBannerClosed");
      return {};
    }
    return NativeObject::Call(method, args);
  }

  bool testMode() const { return testMode_; }

 private:
  // Looked up on every call rather than stored, because the plugin can outlive an engine.
  static TestAdNetwork* Network() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &TestAdNetwork::Of(*engine) : nullptr;
  }

  // The payload is always empty, so failure reasons from the network do not reach the proxy.
  static void Answer(const char* operation) {
    SendNativeMessage(AlternativeAdsPlugin::kProxyName, operation, "");
  }

  void Subscribe(TestAdNetwork& n) {
    // A second "initialize" on the same network must not subscribe again, or each event would be
    // answered twice. A new engine's network has another id and gets its own handlers.
    if (subscribedTo_ == n.id()) return;
    subscribedTo_ = n.id();
    // Weak, so handlers held by the network do not keep the plugin alive; it needs the plugin to
    // be owned by a shared_ptr, as "getInstance" ensures.
    std::weak_ptr<Plugin> weak = weak_from_this();
    // The plugin is process-wide; the network belongs to one engine. Answers made for
    // a network that is gone reach nobody, which the message channel logs.
    n.InterstitialReady.Subscribe([] { Answer("OnInterstitialLoadSucceeded"); });
    n.InterstitialLoadFailed.Subscribe([](const std::string&) { Answer("OnInterstitialLoadFailed"); });
    n.InterstitialOpened.Subscribe([] { Answer("OnInterstitialOpened"); });
    n.InterstitialClicked.Subscribe([] { Answer("OnInterstitialClicked"); });
    n.InterstitialClosed.Subscribe([] { Answer("OnInterstitialClosed"); });
    n.InterstitialShowFailed.Subscribe([](const std::string&) { Answer("OnInterstitialFailed"); });
    n.RewardedAvailabilityChanged.Subscribe([](bool available) {
      // Only gaining a video is answered; losing it is silent.
      if (available) Answer("OnVideoLoadSucceeded");
    });
    n.RewardedShowFailed.Subscribe([](const std::string&) { Answer("OnVideoFailed"); });
    n.RewardedOpened.Subscribe([weak] {
      // Clears the flag for each new video, so an earlier result cannot reward this one.
      if (auto self = weak.lock()) self->earned_ = false;
      Answer("OnVideoOpened");
    });
    n.RewardedClicked.Subscribe([] { Answer("OnVideoClicked"); });
    n.RewardedEnded.Subscribe([weak] {
      // The countdown ended: the reward is earned whenever the network reports it.
      if (auto self = weak.lock()) self->earned_ = true;
      Answer("OnVideoFinished");
    });
    n.RewardedClosed.Subscribe([weak] {
      auto self = weak.lock();
      if (!self) return;
      // Opened, ended, closed reports "OnVideoRewarded"; opened then closed without the end
      // reports "OnVideoCancelled". The verdict goes out before "OnVideoClosed", so the proxy
      // knows the result when the video closes.
      Answer(self->earned_ ? "OnVideoRewarded" : "OnVideoCancelled");
      self->earned_ = false;
      Answer("OnVideoClosed");
    });
    n.BannerLoaded.Subscribe([] { Answer("OnBannerLoadSucceeded"); });
    n.BannerLoadFailed.Subscribe([](const std::string&) { Answer("OnBannerLoadFailed"); });
    n.BannerClicked.Subscribe([] { Answer("OnBannerClicked"); });
  }

  std::string interstitialId_, videoId_, bannerId_;
  bool testMode_ = false;
  bool earned_ = false;
  // 0 until the first subscription.
  uint64_t subscribedTo_ = 0;  // the network's id
};

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method == "getInstance") {
      // Created on first request and then shared, so ids and the reward flag persist between
      // calls.
      if (!instance_) instance_ = std::make_shared<Plugin>();
      return std::shared_ptr<NativeObject>(instance_);
    }
    return NativeObject::Call(method, args);
  }
  std::string GetStringField(std::string_view field) const override {
    return field == AlternativeAdsPlugin::kProxyNameField ? AlternativeAdsPlugin::kProxyName : std::string();
  }

 private:
  std::shared_ptr<Plugin> instance_;
};

}  // namespace

// A new Statics holds no plugin yet, so the next "getInstance" after an install builds a fresh
// one.
void AlternativeAdsPlugin::Install() { NativeClasses::Register(kClassName, std::make_shared<Statics>()); }

}  // namespace rampline::platform
