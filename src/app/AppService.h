#pragma once
// The one service through which game code reaches adverts, remote switches and
// analytics. It owns the SDK wrapper and the event manager and gives every query a
// fixed answer while the wrapper is absent, so game code never tests for it.
#include <functional>
#include <memory>
#include <vector>

#include "app/AdTypes.h"
#include "app/ITovikEventManager.h"
#include "app/ITovikWrapper.h"
#include "app/Singleton.h"
#include "engine/Routine.h"

namespace rampline::app {

class AppService : public Singleton<AppService> {
 public:
  static constexpr const char* kFullTypeName = "rampline.app.AppService";

  using WrapperFactory = std::function<std::unique_ptr<ITovikWrapper>()>;
  using EventManagerFactory = std::function<std::unique_ptr<ITovikEventManager>()>;
  // What Initialize makes. With no wrapper factory the service stays without a
  // wrapper and answers every query with its fixed value (tests of the game alone).
  static void SetFactories(WrapperFactory wrapper, EventManagerFactory eventManager);
  // The program's choice: Initialize makes the SDK wrapper, which starts the SDK.
  // The shipped wrapper and event manager, both over the SDK facade.
  static void UseTovikWrapper();

  bool IsInitialized() const { return isInitialized; }
  // Null until initialization starts.
  ITovikEventManager* TovikEventManager() const { return tovikEventManager_.get(); }
  bool HasWrapper() const { return tovikWrapper != nullptr; }
  ITovikWrapper* Wrapper() const { return tovikWrapper.get(); }

  engine::Routine Initialize();
  void Deinitialize();

  bool VideoAdReady(AdVariant adVariant);
  bool IsReviewMode() const;
  bool IsCrossPromoActive();
  bool IsVideoPlacementActive(AdVariant adVariant);
  // Without a wrapper nothing happens and the callback is never called.
  void ShowVideoAd(AdVariant adVariant, std::function<void(VideoResult)> callback);
  bool ShowInterstitial(InterstitialPlacement placement);
  void ForceShowInterstitial(InterstitialPlacement placement);
  bool ShowBanner();
  void HideBanner();
  bool ShouldShowRateUs();
  bool IsSafeModeActive();
  bool ShowUpgradeButtonsOnFirstLaunch();
  bool SteeringUnlocked();
  bool ManualBoostEnabled();
  std::vector<int> GetLevelOrder();

 private:
  bool RemoteSwitch(const char* key, const char* defaultValue);

  bool isInitialized = false;
  std::unique_ptr<ITovikEventManager> tovikEventManager_;
  std::unique_ptr<ITovikWrapper> tovikWrapper;
};

}  // namespace rampline::app
