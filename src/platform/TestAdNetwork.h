#pragma once
// The in-process test ad network: the ad-mediation SDK of the desktop build. It
// loads adverts after a delay with a seeded fill rate, caps placements, shows a
// real full-screen test advert (format, placement, countdown, close button, click
// area) above every scene, reports an impression with revenue per show, and runs
// the outcomes its settings script. Headless runs close each advert by themselves
// at the end of its countdown. Every call and callback is recorded as one JSON
// line. Callbacks wait in a queue that the main loop drains once per frame, so
// none is ever raised inside the call that caused it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineSystem.h"
#include "platform/AdMediationSdk.h"
#include "platform/TestAdNetworkSettings.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::platform {

// Draws the advert on screen (engine UI); absent in builds without one.
class TestAdView {
 public:
  virtual ~TestAdView() = default;
  virtual void ShowAdvert(AdFormat format, const std::string& placement) = 0;
  virtual void UpdateAdvert(double secondsLeft, bool rewardEarned) = 0;
  virtual void HideAdvert() = 0;
  virtual void ShowBanner(const std::string& label) = 0;
  virtual void HideBanner() = 0;
};

class TestAdNetwork final : public AdMediationSdk, public engine::EngineSystem {
 public:
  // Its settings section in standins.json and its record "standins/adNetwork.jsonl".
  static constexpr const char* kRecordName = "adNetwork";
  static constexpr const char* kNetworkName = "TestAdNetwork";

  TestAdNetwork(engine::Engine& engine, TestAdNetworkSettings settings);
  ~TestAdNetwork() override;

  // The network of `engine`, installed on first use with the stand-in settings.
  static TestAdNetwork& Of(engine::Engine& engine);
  // Installs a network with `settings` (replacing none: call before first use).
  static TestAdNetwork& Install(engine::Engine& engine, TestAdNetworkSettings settings);

  // AdMediationSdk
  void SetClientSideCallbacks(bool enabled) override;
  void SetSegment(const std::map<std::string, std::string>& customParameters) override;
  void SetConsent(bool consent) override;
  void SetMetaData(const std::string& key, const std::string& value) override;
  void Init(const std::string& appKey) override;
  void OnPause(bool paused) override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() override;
  bool IsInterstitialPlacementCapped(const std::string& placement) override;
  void ShowInterstitial(const std::string& placement) override;
  bool IsRewardedVideoAvailable() override;
  bool IsRewardedVideoPlacementCapped(const std::string& placement) override;
  void ShowRewardedVideo(const std::string& placement) override;
  std::string PlacementRewardName(const std::string& placement) override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  // The only banner there is: adaptive, at the bottom (tests and tools).
  void LoadBanner() { LoadBanner(BannerSize::Smart, BannerPosition::Bottom); }
  // The size and position of the last banner load asked for; none before the first.
  std::optional<std::pair<BannerSize, BannerPosition>> lastBannerRequest() const { return lastBannerRequest_; }
  void DisplayBanner() override;
  void HideBanner() override;
  void DestroyBanner() override;

  // Rewarded videos on request, for plugins that load them explicitly; the network
  // still keeps one available by itself.
  void LoadRewardedVideo();
  bool rewardedLoading() const { return rewardedLoading_; }
  bool bannerLoaded() const { return bannerLoaded_; }
  bool bannerVisible() const { return bannerVisible_; }
  bool rewardEarnedOnScreen() const { return session_.active && session_.rewardEarned; }

  // The advert's buttons (the view, input scripts, tests).
  void PressClose();
  void PressClick();
  void PressBannerClick();

  // engine::EngineSystem: advances the advert on screen and raises due callbacks.
  void LateFrame(engine::Engine& engine) override;
  void Shutdown(engine::Engine& engine) override;

  // What --dump-state shows.
  nlohmann::json State() const;
  bool initialized() const { return initialized_; }
  // Distinct for every network made in this process.
  uint64_t id() const { return id_; }
  bool onScreen() const { return session_.active; }
  // The advert on screen has run its countdown and waits for the player to close it (it
  // does not close by itself): when a player presses its close button.
  bool closeAwaited() const { return session_.active && session_.countdownEnded && !settings_.autoClose; }
  AdFormat onScreenFormat() const { return session_.format; }
  bool interstitialLoaded() const { return interstitialLoaded_; }
  bool interstitialLoading() const { return interstitialLoading_; }
  bool rewardedAvailable() const { return rewardedAvailable_; }
  int loadCount(AdFormat format) const { return loads_[static_cast<int>(format)]; }
  int showCount(AdFormat format, const std::string& placement) const;
  const std::map<std::string, std::string>& segment() const { return segment_; }
  const std::map<std::string, std::string>& metaData() const { return metaData_; }
  bool consent() const { return consent_; }
  const TestAdNetworkSettings& settings() const { return settings_; }
  TestAdNetworkSettings& mutableSettings() { return settings_; }
  void SetView(std::unique_ptr<TestAdView> view);

 private:
  struct Session {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    std::string placement;
    double startedAt = 0.0;
    double closeAt = -1.0;  // scripted self-close; < 0: none
    bool rewardEarned = false;
    bool countdownEnded = false;
  };
  struct Pending {
    double due;
    uint64_t order;
    std::string name;
    std::function<void()> fire;
  };

  double Now() const;
  // Queues `fire` (named `name` in the record) `delay` real seconds from now; it
  // is raised by the main loop, at the earliest in the next frame's drain.
  void Post(double delay, std::string name, std::function<void()> fire);
  void Record(const char* kind, const std::string& name, nlohmann::json details = {});
  void Call(const std::string& name, nlohmann::json details = {}) { Record("call", name, std::move(details)); }
  bool Fills(AdFormat format);
  std::optional<AdOutcome> NextOutcome(AdFormat format, bool forLoad);
  bool Capped(AdFormat format, const std::string& placement) const;
  void StartInterstitialLoad();
  void StartRewardedLoad(double delay);
  void StartShow(AdFormat format, const std::string& placement);
  void EndCountdown();
  void Close(bool byPlayer);
  void FailShow(AdFormat format, const std::string& reason);

  engine::Engine& engine_;
  uint64_t id_;
  TestAdNetworkSettings settings_;
  std::mt19937_64 random_;
  std::unique_ptr<TestAdView> view_;
  std::vector<Pending> pending_;
  uint64_t nextOrder_ = 0;

  bool initialized_ = false;
  bool clientSideCallbacks_ = false;
  bool consent_ = false;
  bool paused_ = false;
  std::string appKey_;
  std::map<std::string, std::string> segment_;
  std::map<std::string, std::string> metaData_;

  bool interstitialLoaded_ = false;
  bool interstitialLoading_ = false;
  bool interstitialLoadWaitsForInit_ = false;
  bool rewardedAvailable_ = false;
  bool rewardedLoading_ = false;
  int loads_[3] = {0, 0, 0};
  size_t outcomeCursor_[3] = {0, 0, 0};
  std::map<std::string, int> shows_[3];
  Session session_;

  // Banner state (see the banner calls).
  bool bannerLoaded_ = false;
  std::optional<std::pair<BannerSize, BannerPosition>> lastBannerRequest_;
  bool bannerLoading_ = false;
  bool bannerVisible_ = false;
  double bannerShownAt_ = 0.0;
  size_t bannerClickCursor_ = 0;
};

}  // namespace rampline::platform
