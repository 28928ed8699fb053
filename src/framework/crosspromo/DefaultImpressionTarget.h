#pragma once
// Reports an impression by fetching the advert's own impression address: up to three
// attempts back to back; any 2xx answer counts.
#include <memory>

#include "framework/crosspromo/IAdTargets.h"

namespace Talvane::Network {
class HttpClient;
}

namespace Talvane::CrossPromo {

class DefaultImpressionTarget : public IImpressionTarget {
 public:
  DefaultImpressionTarget();
  ~DefaultImpressionTarget() override;
  int Priority() const override { return 0; }
  void Initialize() override {}
  void Deinitialize() override {}
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) override;

 private:
  void Attempt(std::string url, int attempt, TargetDone done);

  std::unique_ptr<Network::HttpClient> httpClient_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Talvane::CrossPromo
