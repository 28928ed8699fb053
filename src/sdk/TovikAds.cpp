// The advert side of the facade: the mechanisms, the show and ready calls, and the
// provider steps of the ad start. Until the mechanisms exist in this build every
// readiness answer is false and show calls do nothing.
#include "engine/EngineLog.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {

bool Tovik::IsInterstitialReady(const std::string&) { return false; }
void Tovik::ShowInterstitial(const std::string&) {}
bool Tovik::IsRewardedReady(const std::string&) { return false; }
bool Tovik::IsRewardedShowed() { return false; }
void Tovik::ShowRewarded(const std::string&) {}
void Tovik::ShowBanner() {}
void Tovik::HideBanner() {}
void Tovik::StartCachingInterstitial() {}

void Tovik::CreateAdMechanisms() {}
void Tovik::EnsureBannerMechanism() {}

void Tovik::CreateProvider(bool /*manualInterstitialCaching*/) {
  engine::EngineLog::Info("Tovik :: no ad provider in this build");
}

}  // namespace rampline::sdk
