#pragma once
// The game's own layer over the SDK facade: starts the SDK and waits for it,
// paces interstitials on the game's side (placement counter, time since the last
// reset, a first-show placement, one-time skips after a rate-us offer or a
// rewarded video), runs rewarded videos with a result callback, mutes the game
// while an advert plays, decides when the rate-us screen is offered, tracks review
// mode and reads the game's remaining remote switches. Owned by AppService.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ITovikWrapper.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::app {

// The SDK calls the wrapper makes: the facade's statics and the remote values.
// Tests put a fake in their place to watch the calls and answer within them.
class ITovikFacade {
 public:
  virtual ~ITovikFacade() = default;
  virtual void StartTovik() = 0;
  virtual bool InitializationComplete() = 0;
  virtual void ShowInterstitial(const std::string& placement) = 0;
  virtual void ShowRewarded(const std::string& placement) = 0;
  virtual bool IsRewardedReady(const std::string& placement) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  // The fetched remote value; empty when there is none.
  virtual std::string RemoteValue(std::string_view key) = 0;
};

class TovikWrapper final : public ITovikWrapper {
 public:
  static constexpr float tovikInitTimeout = 12.0f;
  static constexpr float tovikInitCheckDelay = 0.25f;

  // Null: the SDK facade itself.
  explicit TovikWrapper(std::unique_ptr<ITovikFacade> facade = nullptr);
  ~TovikWrapper() override;

  engine::Routine Initialize() override;
  void Deinitialize() override;

  bool IsReviewMode() const override { return reviewMode; }
  bool IsShowingAd() const { return isShowingAd; }
  std::string GetRemoteParameter(std::string_view key, std::string_view defaultValue) override;
  int GetRemoteParameterInt(std::string_view key, int defaultValue);
  bool IsCrossPromoActive() override;
  bool ShowBanner() override;
  void HideBanner() override;
  bool ShowInterstitial(const std::string& placement) override;
  void ForceInterstitial(const std::string& placement) override;
  void ShowVideoAd(const std::string& placement, std::function<void(VideoResult)> callback) override;
  bool VideoAdReady(AdVariant adVariant) override;
  bool ShouldShowRateUs() override;
  bool IsSafeModeActive() override;
  std::vector<int> GetSceneOrder() override;
  bool ManualBoostEnabled() override;
  static std::string ShortenVersion(std::string_view version);

  // "LastInterstitialTime": the moment in the 64-bit date-time encoding (100 ns
  // ticks since 1 January 0001, UTC, top bit set as the local-time marker) as
  // signed decimal text, and back. Reading gives none for malformed text.
  static std::string EncodeInterstitialTime(std::chrono::system_clock::time_point moment);
  static std::optional<std::chrono::system_clock::time_point> DecodeInterstitialTime(std::string_view text);

  // State, for tests and --dump-state.
  bool IsInitializedFlag() const { return isInitialized; }
  bool TovikInitialized() const { return tovikInitialized; }
  bool SkipNextInterstitial() const { return skipNextInterstitial; }
  bool HasVideoCallback() const { return static_cast<bool>(videoCallback); }
  // Seconds since the stored "LastInterstitialTime" (0 when none or malformed).
  double SecondsSinceLastReset();
  // Which pacing rule would keep the next ShowInterstitial from showing, in words;
  // empty when it would show. Asks the rules only: nothing is counted or stored.
  std::string NextInterstitialBlocker();

 private:
  void ResetIntIntervals();
  void RVResetIntQueue();
  void SetVolume(float volume);
  bool InterstitialsBlocked();
  // The remote pacing figures and the stored first-show mark, read for a request that
  // brings the placement counter to `counter`.
  struct InterstitialPacing {
    int counter = 0;
    int firstShown = 0;
    double elapsed = 0;
    int t = 0;            // INTERSTITIAL_AD_TIME_INTERVAL, seconds
    int f = 0;            // INTERSTITIAL_AD_FREQUENCY_INTERVAL, placements
    std::string d;        // INTERSTITIAL_AD_INTERVAL_DEPENDENCY, lower case
    int p = 0;            // INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT
    bool FirstShowRule() const { return p > 0 && firstShown <= 0 && counter >= p; }
    bool CountOk() const { return counter >= f; }
    bool TimeOk() const { return elapsed >= t; }
    bool Allows() const;
  };
  InterstitialPacing ReadInterstitialPacing(int counter);
  void OnInitializationStart();
  void OnRemoteConfigFetched();
  void OnVideoEnded(VideoResult result);
  void OnInterstitialClose();
  void OnInterstitialFail();
  void WatchExceptions();

  std::unique_ptr<ITovikFacade> facade_;
  std::function<void(VideoResult)> videoCallback;
  bool isInitialized = false;
  bool tovikInitialized = false;
  bool reviewMode = false;
  bool skipNextInterstitial = false;
  bool isShowingAd = false;

  struct Tokens {
    int initializationStart = 0, videoCancel = 0, videoFail = 0, videoSuccess = 0;
    int interstitialClose = 0, interstitialFail = 0, remoteConfigFetched = 0;
  } tokens_;
  bool malformedTimeLogged_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::app
