/*
 * Adapts the framework's services to the interfaces that the cross-promotion connector and the SDK
 * ask, turning calls one way and events the other. No service is bound at installation: a bridge
 * fetches its service when it is asked and has a fallback answer while none runs. Adverts are
 * wrapped in a view that forwards commands and raises the advert's events again. In a build
 * without all three layers, installation does nothing.
 */
#include "CrossPromoBridges.h"

#if defined(RAMPLINE_FRAMEWORK_CROSSPROMO_AVAILABLE) && defined(RAMPLINE_PRIVACY_AVAILABLE) && \
    defined(RAMPLINE_SDK_AVAILABLE)
#include <memory>
#include <mutex>

#include "framework/core/Core.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/IConsentService.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/WebViewAds.h"
#include "sdk/CrossPromoAds.h"

namespace rampline::cli {
namespace {

using Talvane::Consent::ConsentStatus;
using Talvane::Consent::ConsentType;
using Talvane::Consent::IConsentService;
using Talvane::CrossPromo::AdConsentStatus;
using Talvane::CrossPromo::AdConsentType;

// Both enumerations carry the same values and flags.
class ConsentBridge final : public Talvane::CrossPromo::IAdConsentSource,
                            public std::enable_shared_from_this<ConsentBridge> {
 public:
  // Asking is also what starts the following, so no change is passed on before the first call that
  // finds a service.
  AdConsentStatus GetConsentStatus(AdConsentType type) const override {
    std::shared_ptr<IConsentService> service = Talvane::Core::GetService<IConsentService>();
    if (!service) return AdConsentStatus::Unknown;
    const_cast<ConsentBridge*>(this)->Follow(service);
    return static_cast<AdConsentStatus>(service->GetConsentStatus(static_cast<ConsentType>(type)));
  }

 private:
  // Changes of the service now asked are passed on; a restarted service is followed anew.
  void Follow(const std::shared_ptr<IConsentService>& service) {
    // An expired reference locks to null, which cannot equal the service passed in. Repeated
    // questions to the same service add no second handler.
    if (followed_.lock() == service) return;
    followed_ = service;
    // The handler lives in the service, so it holds the bridge weakly: a replaced bridge can be
    // destroyed, and a late event then does nothing.
    std::weak_ptr<ConsentBridge> self = weak_from_this();
    service->ConsentStatusChanged.Subscribe([self](ConsentType type, ConsentStatus status) {
      if (auto bridge = self.lock()) {
        bridge->ConsentChanged(static_cast<AdConsentType>(type), static_cast<AdConsentStatus>(status));
      }
    });
  }
  std::weak_ptr<IConsentService> followed_;
};

class MetadataBridge final : public Talvane::CrossPromo::PlatformApplicationMetadata {
 public:
  std::string StoreApplicationIdentifier() const override {
    auto service = Talvane::Core::GetService<Talvane::Consent::IApplicationMetadataService>();
    // An empty identifier counts as no answer, so the base class supplies its own.
    if (service && !service->StoreApplicationIdentifier().empty()) {
      return service->StoreApplicationIdentifier();
    }
    return PlatformApplicationMetadata::StoreApplicationIdentifier();
  }
};

// One of the service's adverts as the mechanisms see it: its events passed on as they come.
class CrossPromoAdBridge final : public sdk::ICrossPromoAd {
 public:
  CrossPromoAdBridge(sdk::CrossPromoAdUnit unit, std::shared_ptr<Talvane::CrossPromo::IAd> ad)
      : unit_(unit), ad_(std::move(ad)) {
    // The handlers capture a bare this pointer, so the tokens are kept for the destructor; a
    // subscription left behind would call into a destroyed view.
    shown_ = ad_->Shown.Subscribe([this] { Shown.Raise(); });
    hidden_ = ad_->Hidden.Subscribe([this] { Hidden.Raise(); });
    showFailed_ = ad_->ShowFailed.Subscribe([this] { ShowFailed.Raise(); });
    clicked_ = ad_->Clicked.Subscribe([this] { Clicked.Raise(); });
  }
  // The advert may outlive this view of it (the service keeps it until it is hidden).
  ~CrossPromoAdBridge() override {
    ad_->Shown.Unsubscribe(shown_);
    ad_->Hidden.Unsubscribe(hidden_);
    ad_->ShowFailed.Unsubscribe(showFailed_);
    ad_->Clicked.Unsubscribe(clicked_);
  }
  sdk::CrossPromoAdUnit Unit() const override { return unit_; }
  void Show() override { ad_->Show(); }
  void Hide() override { ad_->Hide(); }
  void Destroy() override { ad_->Destroy(); }
  bool GrantReward() const override {
    // An advert of another kind fails the cast and yields false.
    auto* rewarded = dynamic_cast<Talvane::CrossPromo::Rewarded*>(ad_.get());
    return rewarded && rewarded->GrantReward;
  }

 private:
  sdk::CrossPromoAdUnit unit_;
  std::shared_ptr<Talvane::CrossPromo::IAd> ad_;
  int shown_ = 0, hidden_ = 0, showFailed_ = 0, clicked_ = 0;
};

class CrossPromoAdSource final : public sdk::ICrossPromoAdSource {
 public:
  // Each successful call builds a new view, even for an advert already wrapped.
  std::shared_ptr<sdk::ICrossPromoAd> GetAd(sdk::CrossPromoAdUnit unit) override {
    auto service = Talvane::Core::GetService<Talvane::CrossPromo::CrossPromoService>();
    if (!service || !service->IsInitialized()) return nullptr;
    std::shared_ptr<Talvane::CrossPromo::IAd> ad =
        service->GetAd(static_cast<Talvane::CrossPromo::AdUnit>(unit));
    if (!ad) return nullptr;
    return std::make_shared<CrossPromoAdBridge>(unit, std::move(ad));
  }
};

}  // namespace

void InstallCrossPromoBridges() {
  // The consent bridge must be owned by a shared pointer, or weak_from_this would give an empty
  // reference and changes would be dropped.
  Talvane::CrossPromo::SetAdConsentSource(std::make_shared<ConsentBridge>());
  Talvane::CrossPromo::SetApplicationMetadataSource(std::make_shared<MetadataBridge>());
  // Only the address is handed over, so the object is static to stay valid after the function
  // returns.
  static CrossPromoAdSource adSource;
  sdk::CrossPromoAds::SetSource(&adSource);
}

}  // namespace rampline::cli

#else
namespace rampline::cli {
void InstallCrossPromoBridges() {}
}  // namespace rampline::cli
#endif
