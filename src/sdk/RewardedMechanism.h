#pragma once
// Serves the game's rewarded-video requests: mediated videos from the ad provider
// interleaved with cross-promotion rewarded adverts by a remote interval, with
// cross-promotion as the fallback, reduced to one set of events for the facade:
// display, click, success (reward earned), cancel and fail. Lives on the child
// "RewardedMechanism" of the SDK object.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "sdk/MechanismSupport.h"
#include "engine/Event.h"

namespace rampline::sdk {

class IAdsProvider;
class ICrossPromoAd;

class RewardedMechanism : public engine::Component {
 public:
  static constexpr const char* kObjectName = "RewardedMechanism";
  static constexpr const char* kIntervalKey = "PlimoRewardedInterval";

  engine::Event<> VideoCachedSuccessfulEvent;
  engine::Event<const std::string&> VideoDisplayEvent;  // placement
  engine::Event<> VideoSuccessEvent;
  engine::Event<const std::string&> VideoFailEvent;     // placement
  engine::Event<> VideoCanceledEvent;
  engine::Event<> VideoClickEvent;

  // Reads the configuration now and after every successful remote fetch.
  void Initialize();
  // Accepted only while no provider is set.
  void SetAdsProvider(IAdsProvider* provider);
  IAdsProvider* AdsProvider() const { return adsProvider; }

  bool IsRewardedReady(const std::string& placement);
  bool IsRewardedShowed();
  void ShowRewarded(const std::string& placement);

  int NormalAdsCounter() const { return normalAdsCounter; }
  int CpRewardedInterval() const { return cpRewardedInterval; }
  bool HasCpRewarded() const { return cpRewarded != nullptr; }
  const std::string& LastPlacement() const { return lastPlacement; }

  void OnDestroy() override;

 protected:
  // The six raising operations; each raises its event.
  virtual void OnVideoCachedSuccessfulEvent();
  virtual void OnVideoDisplayEvent(const std::string& placement);
  virtual void OnVideoSuccessEvent();
  virtual void OnVideoFailEvent(const std::string& placement);
  virtual void OnVideoCanceledEvent();
  virtual void OnVideoClickEvent();

 private:
  void GetConfiguration();
  // Asks the cross-promotion service for a rewarded advert; true when one is held.
  bool LoadCpRewarded();
  void DestroyCpRewarded();
  bool UseCpRewarded();

  int normalAdsCounter = 0;
  int cpRewardedInterval = -1;
  std::shared_ptr<ICrossPromoAd> cpRewarded;
  int cpTokens_[4] = {0, 0, 0, 0};
  std::string lastPlacement;
  IAdsProvider* adsProvider = nullptr;
  RemoteFetchWatch fetchWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::sdk
