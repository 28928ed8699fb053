#pragma once
// Where the ad-unit controllers' waterfalls come from (the promotion server connector),
// created by type name from the "CrossPromo" node.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/crosspromo/CrossPromoTypes.h"

namespace Talvane::CrossPromo {

class IAdUnitController;

// An attribution signature for a promoted app.
class IAdSignature {
 public:
  virtual ~IAdSignature() = default;
  virtual std::string Signature() const = 0;
  virtual std::string Nonce() const = 0;
  virtual std::int64_t Timestamp() const = 0;
  virtual std::uint16_t CampaignId() const = 0;
  virtual std::string PromotedAppId() const = 0;
  virtual std::string PromotingAppId() const = 0;
};

class IWaterfallsSource {
 public:
  using GetAdController = std::function<std::shared_ptr<IAdUnitController>(AdUnit)>;
  using SignatureCallback = std::function<void(std::shared_ptr<IAdSignature>)>;

  virtual ~IWaterfallsSource() = default;
  virtual void Initialize(GetAdController getAdController) = 0;
  virtual void Deinitialize() = 0;
  virtual void GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit,
                                            std::uint16_t fidelityType,
                                            SignatureCallback done) = 0;
};

}  // namespace Talvane::CrossPromo
