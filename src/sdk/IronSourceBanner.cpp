// The mediation provider's banner: loaded on the first show, the loaded, visible
// and wanted flags, and a retry one frame after a failed load while it is wanted.
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "platform/AdMediationSdk.h"
#include "sdk/IronSourceProvider.h"

namespace rampline::sdk {
namespace {

engine::Routine NextFrameThen(std::function<void()> then) {
  co_await engine::NextFrame{};
  then();
}

}  // namespace

void IronSourceProvider::ShowBanner() {
  if (isBannerCaching) return;
  bannerShowed = true;
  if (isBannerCached) {
    isBannerVisible = true;
    BannerShowEvent.Raise();
    Sdk().DisplayBanner();
  } else {
    LoadBanner();
  }
}

void IronSourceProvider::LoadBanner() {
  isBannerCaching = true;
  isBannerCached = false;
  // An adaptive-size banner at the bottom of the screen (the network keeps it in the safe area).
  Sdk().LoadBanner(platform::BannerSize::Smart, platform::BannerPosition::Bottom);
}

void IronSourceProvider::HideBanner() {
  if (isBannerCaching) {
    bannerShowed = false;
    return;
  }
  if (isBannerCached) HideLoadedBanner();
}

void IronSourceProvider::HideLoadedBanner() {
  isBannerVisible = false;
  Sdk().HideBanner();
  StartRoutine(NextFrameThen([this] {
    engine::EngineLog::Info("IronSourceProvider OnBannerHide");
    BannerHideEvent.Raise();
  }));
}

void IronSourceProvider::OnBannerLoaded() {
  BannerShowEvent.Raise();
  isBannerCached = true;
  isBannerVisible = true;
  isBannerCaching = false;
  Sdk().DisplayBanner();
  if (bannerShowed) {
    BannerShowEvent.Raise();
  } else {
    HideLoadedBanner();
  }
}

void IronSourceProvider::OnBannerLoadFailed() {
  Sdk().DestroyBanner();
  isBannerCached = false;
  isBannerVisible = false;
  isBannerCaching = false;
  BannerIsNotShownEvent.Raise();
  if (bannerShowed) {
    StartRoutine(NextFrameThen([this] {
      if (bannerShowed && !isBannerCaching) LoadBanner();
    }));
  }
}

}  // namespace rampline::sdk
