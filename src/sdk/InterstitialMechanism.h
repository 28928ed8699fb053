#pragma once
// Serves the game's interstitial requests: a mediated interstitial from the ad
// provider or a cross-promotion one, interleaved by a remote interval and with
// cross-promotion as the fallback when nothing mediated is loaded, reduced to one
// set of events for the facade. It paces nothing by time: the game's wrapper
// decides when to ask. Lives on the child "InterstitialMechanism" of the SDK object.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "sdk/MechanismSupport.h"
#include "engine/Event.h"

namespace rampline::sdk {

class IAdsProvider;
class ICrossPromoAd;

class InterstitialMechanism : public engine::Component {
 public:
  static constexpr const char* kObjectName = "InterstitialMechanism";
  static constexpr const char* kIntervalKey = "PlimoInterstitialInterval";

  engine::Event<const std::string&> InterstitialDisplayEvent;  // placement
  engine::Event<> InterstitialClickEvent;
  engine::Event<> InterstitialCloseEvent;
  engine::Event<> InterstitialFailEvent;

  // Reads the configuration now and after every successful remote fetch.
  void Initialize();
  // Accepted only while no provider is set.
  void SetAdsProvider(IAdsProvider* provider);
  IAdsProvider* AdsProvider() const { return adsProvider; }

  bool IsInterstitialReady(const std::string& placement);
  void ShowInterstitial(const std::string& placement);
  void StartCachingInterstitial();

  int NormalAdsCounter() const { return normalAdsCounter; }
  int CpInterstitialInterval() const { return cpInterstitialInterval; }
  bool HasCpInterstitial() const { return cpInterstitial != nullptr; }
  const std::string& LastPlacement() const { return lastPlacement; }
  bool ShowBannerAgain() const { return showBannerAgain; }

  void OnDestroy() override;

 private:
  void GetConfiguration();
  // Asks the cross-promotion service for an interstitial; true when one is held.
  bool LoadCpInterstitial();
  void DestroyCpInterstitial();
  void ScheduleFailure();
  void OnCpShown();
  void OnCpHidden();
  void OnCpShowFailed();
  void OnProviderClose();

  int normalAdsCounter = 0;
  int cpInterstitialInterval = -1;
  std::shared_ptr<ICrossPromoAd> cpInterstitial;
  int cpTokens_[4] = {0, 0, 0, 0};
  std::string lastPlacement;
  bool showBannerAgain = false;
  IAdsProvider* adsProvider = nullptr;
  RemoteFetchWatch fetchWatch_;
  // Handlers on the provider and the fetch event check it, so none reaches a
  // destroyed mechanism.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::sdk
