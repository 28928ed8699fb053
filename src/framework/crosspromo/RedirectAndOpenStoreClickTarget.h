#pragma once
// The first click target: fetches the click-tracking address without following redirects
// (that fetch counts the click), and opens where it redirects to; a Google Play web
// address becomes the store application's details page with the same query. Every
// redirect status counts (301, 302, 303, 307, 308), so the tracking address is not opened
// a second time in the browser, which would count the click again.
#include <memory>
#include <string>

#include "framework/crosspromo/IAdTargets.h"

namespace Talvane::Network {
class HttpClient;
}

namespace Talvane::CrossPromo {

class RedirectAndOpenStoreClickTarget : public IClickTarget {
 public:
  RedirectAndOpenStoreClickTarget();
  ~RedirectAndOpenStoreClickTarget() override;
  int Priority() const override { return 80; }
  void Initialize() override;
  void Deinitialize() override {}
  void ExecuteClick(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) override;

  // The address a click finally opens for the redirect target `target`.
  static std::string StoreAddressFor(const std::string& target);

 private:
  std::unique_ptr<Network::HttpClient> httpClient_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Talvane::CrossPromo
