/*
 * Forwards the game's advert, remote-switch and rate-us questions to a wrapper object it owns, or
 * answers with a fixed value when there is none. The factories must be set before Initialize runs,
 * because it calls them once to make the wrapper and the event manager. Placement enums become
 * text here before they reach the wrapper. A few switches are read as remote parameters in this
 * class, while the others are answered by the wrapper itself.
 */
#include "app/AppService.h"

#include "app/Helpers.h"
#include "app/RemoteParams.h"
#include "app/TovikEventManager.h"
#include "app/TovikWrapper.h"
#include "sdk/Tovik.h"

namespace rampline::app {
namespace {

// Function-local statics exist from their first use, so factories can be set without depending on
// static initialization order across source files.
AppService::WrapperFactory& WrapperFactoryRef() {
  static AppService::WrapperFactory factory;
  return factory;
}
AppService::EventManagerFactory& EventManagerFactoryRef() {
  static AppService::EventManagerFactory factory;
  return factory;
}

}  // namespace

void AppService::SetFactories(WrapperFactory wrapper, EventManagerFactory eventManager) {
  WrapperFactoryRef() = std::move(wrapper);
  EventManagerFactoryRef() = std::move(eventManager);
}

void AppService::UseTovikWrapper() {
  // Only stores a recipe: no wrapper exists, and the SDK is not started, until Initialize calls
  // it.
  WrapperFactoryRef() = [] { return std::make_unique<TovikWrapper>(); };
  // The game's analytics events go to the SDK facade, beside the wrapper.
  EventManagerFactoryRef() = [] {
    return std::make_unique<app::TovikEventManager>(
        [](const std::string& name, const EventParams* params) {
          if (params) {
            // The game's parameters are all text; the facade takes typed values.
            sdk::EventParameters parameters;
            for (const auto& [key, value] : *params) parameters.emplace_back(key, value);
            sdk::Tovik::SendEvent(name, parameters);
          } else {
            sdk::Tovik::SendEvent(name);
          }
        });
  };
}

engine::Routine AppService::Initialize() {
  // Calling an empty std::function throws, so each factory is tested first and a missing one
  // yields null.
  tovikWrapper = WrapperFactoryRef() ? WrapperFactoryRef()() : nullptr;
  tovikEventManager_ = EventManagerFactoryRef() ? EventManagerFactoryRef()() : nullptr;
  if (tovikWrapper) {
    // The wrapper waits for the SDK's advert start (bounded) and one frame more.
    co_await tovikWrapper->Initialize();
  } else {
    // No SDK in this build: there is no advert start to wait for. The frame the
    // wrapper would add is kept, so the boot's frame count stays the same.
    co_await engine::NextFrame{};
  }
  // Set only after the wait, so VideoAdReady answers false while the wrapper exists but is still
  // starting.
  isInitialized = true;
}

void AppService::Deinitialize() {
  // Makes a second call harmless; once the wrapper is gone the queries fall back to their fixed
  // answers.
  if (!tovikWrapper) return;
  tovikWrapper->Deinitialize();
  tovikWrapper.reset();
}

bool AppService::VideoAdReady(AdVariant adVariant) {
  if (!tovikWrapper || !isInitialized) return false;
  return tovikWrapper->VideoAdReady(adVariant);
}

bool AppService::IsReviewMode() const { return tovikWrapper && tovikWrapper->IsReviewMode(); }

bool AppService::IsCrossPromoActive() {
  // Review mode wins over the remote switch, which is then not read.
  if (!tovikWrapper || tovikWrapper->IsReviewMode()) return false;
  return tovikWrapper->IsCrossPromoActive();
}

bool AppService::IsVideoPlacementActive(AdVariant adVariant) {
  if (!tovikWrapper) return false;
  if (adVariant == AdVariant::NEW_CAR) {
    return RemoteSwitch(RemoteParamKeys::VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE,
                        RemoteParamValues::TRUE_VALUE);
  }
  return true;
}

void AppService::ShowVideoAd(AdVariant adVariant, std::function<void(VideoResult)> callback) {
  if (!tovikWrapper) return;
  tovikWrapper->ShowVideoAd(ToString(adVariant), std::move(callback));
}

bool AppService::ShowInterstitial(InterstitialPlacement placement) {
  return tovikWrapper && tovikWrapper->ShowInterstitial(ToString(placement));
}

void AppService::ForceShowInterstitial(InterstitialPlacement placement) {
  if (tovikWrapper) tovikWrapper->ForceInterstitial(ToString(placement));
}

bool AppService::ShowBanner() { return tovikWrapper && tovikWrapper->ShowBanner(); }

void AppService::HideBanner() {
  if (tovikWrapper) tovikWrapper->HideBanner();
}

bool AppService::ShouldShowRateUs() { return tovikWrapper && tovikWrapper->ShouldShowRateUs(); }

bool AppService::IsSafeModeActive() { return tovikWrapper && tovikWrapper->IsSafeModeActive(); }

bool AppService::ShowUpgradeButtonsOnFirstLaunch() {
  // The two defaults differ: with no wrapper the buttons show, but with a wrapper and no remote
  // value the default is FALSE_VALUE and they stay hidden. SteeringUnlocked follows the same
  // pattern.
  if (!tovikWrapper) return true;
  return RemoteSwitch(RemoteParamKeys::FIRST_LAUNCH_UPGRADE_BUTTONS,
                      RemoteParamValues::FALSE_VALUE);
}

bool AppService::SteeringUnlocked() {
  if (!tovikWrapper) return true;
  return RemoteSwitch(RemoteParamKeys::STEERING_ENABLED, RemoteParamValues::FALSE_VALUE);
}

bool AppService::ManualBoostEnabled() {
  return !tovikWrapper || tovikWrapper->ManualBoostEnabled();
}

std::vector<int> AppService::GetLevelOrder() {
  if (!tovikWrapper) return {};
  return tovikWrapper->GetSceneOrder();
}

// Dereferences the wrapper without a test, so callers must have returned already when it is null.
// Any value other than TRUE_VALUE, ignoring case, counts as off.
bool AppService::RemoteSwitch(const char* key, const char* defaultValue) {
  return Helpers::CompareLowercase(tovikWrapper->GetRemoteParameter(key, defaultValue),
                                   RemoteParamValues::TRUE_VALUE);
}

}  // namespace rampline::app
