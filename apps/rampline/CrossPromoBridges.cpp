#include "CrossPromoBridges.h"

#if defined(RAMPLINE_FRAMEWORK_CROSSPROMO_AVAILABLE) && defined(RAMPLINE_PRIVACY_AVAILABLE)
#include <memory>
#include <mutex>

#include "framework/core/Core.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/IConsentService.h"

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
  AdConsentStatus GetConsentStatus(AdConsentType type) const override {
    std::shared_ptr<IConsentService> service = Talvane::Core::GetService<IConsentService>();
    if (!service) return AdConsentStatus::Unknown;
    const_cast<ConsentBridge*>(this)->Follow(service);
    return static_cast<AdConsentStatus>(service->GetConsentStatus(static_cast<ConsentType>(type)));
  }

 private:
  // Changes of the service now asked are passed on; a restarted service is followed anew.
  void Follow(const std::shared_ptr<IConsentService>& service) {
    if (followed_.lock() == service) return;
    followed_ = service;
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
    if (service && !service->StoreApplicationIdentifier().empty()) {
      return service->StoreApplicationIdentifier();
    }
    return PlatformApplicationMetadata::StoreApplicationIdentifier();
  }
};

}  // namespace

void InstallCrossPromoBridges() {
  Talvane::CrossPromo::SetAdConsentSource(std::make_shared<ConsentBridge>());
  Talvane::CrossPromo::SetApplicationMetadataSource(std::make_shared<MetadataBridge>());
}

}  // namespace rampline::cli

#else
namespace rampline::cli {
void InstallCrossPromoBridges() {}
}  // namespace rampline::cli
#endif
