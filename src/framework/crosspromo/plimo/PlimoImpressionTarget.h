#pragma once
// Reports a "display" event to the promotion server (POST <serviceUrl>/api/event) for
// adverts that carry no impression address of their own; priority -10, so the stock
// tracking target goes first. Never retried. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IAdTargets.h"
#include "framework/crosspromo/plimo/PlimoConfigNode.h"
#include "framework/crosspromo/plimo/PlimoRecords.h"

namespace Talvane {
class Config;
namespace Network {
class HttpClient;
}
}  // namespace Talvane

namespace Talvane::CrossPromo::Plimo {

class PlimoImpressionTarget : public IImpressionTarget {
 public:
  PlimoImpressionTarget();
  ~PlimoImpressionTarget() override;

  void UseConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }

  int Priority() const override { return -10; }
  void Initialize() override;
  void Deinitialize() override;
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) override;

  const std::string& idfa() const { return idfa_; }

 private:
  void RequestIdfa();
  void SendEvent(const EventPayload& payload, TargetDone done);
  std::shared_ptr<PlimoConfigNode> ReadNode() const;

  std::shared_ptr<Config> config_;
  std::string idfa_ = DefaultIdfa;
  std::optional<std::string> idfv_;
  std::string appId_;
  std::unique_ptr<Network::HttpClient> httpClient_;
  std::shared_ptr<IAdConsentSource> consent_;
  int consentToken_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Talvane::CrossPromo::Plimo
