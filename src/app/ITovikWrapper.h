#pragma once
// What the application service needs of the game's SDK wrapper: start-up, ad gating,
// rewarded videos, the banner, the rate-us counters and the remote switches. The
// wrapper itself implements it; the application service is its only caller.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AdTypes.h"
#include "engine/Routine.h"

namespace rampline::app {

class ITovikWrapper {
 public:
  virtual ~ITovikWrapper() = default;

  // Subscribes to the SDK, starts it and waits for its advert start (bounded).
  virtual engine::Routine Initialize() = 0;
  // Unsubscribes from the SDK's events.
  virtual void Deinitialize() = 0;

  // The remote value, or `defaultValue` when it is absent or empty.
  virtual std::string GetRemoteParameter(std::string_view key, std::string_view defaultValue) = 0;
  virtual bool VideoAdReady(AdVariant variant) = 0;
  virtual bool IsReviewMode() const = 0;
  virtual bool IsCrossPromoActive() = 0;
  virtual void ShowVideoAd(const std::string& placement,
                           std::function<void(VideoResult)> callback) = 0;
  virtual bool ShowInterstitial(const std::string& placement) = 0;
  virtual void ForceInterstitial(const std::string& placement) = 0;
  virtual bool ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool ShouldShowRateUs() = 0;
  virtual bool IsSafeModeActive() = 0;
  virtual bool ManualBoostEnabled() = 0;
  virtual std::vector<int> GetSceneOrder() = 0;
};

}  // namespace rampline::app
