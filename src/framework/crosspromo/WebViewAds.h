#pragma once
// The banner, interstitial and rewarded adverts: HTML host pages shown by the platform's
// web views with the creative named in their display content. Each counts its impression
// once, on its first successful "shown". Main thread.
#include <memory>
#include <string>

#include "framework/core/Event.h"
#include "framework/crosspromo/CrossPromoTypes.h"
#include "framework/crosspromo/IAd.h"

namespace Talvane::CrossPromo {

class CrossPromoService;

// "true"/"false" in any letter case; anything else is false.
bool ParseShownFlag(const std::string& data);
// The JSON object {"$asset_path_0$": path} the host page reads; a full-screen page's also
// carries "$app_name$", the promoted app's name from the queue entry, for its install bar.
std::string DisplayContent(const std::string& localContentAssetUrl,
                           const std::string& promotedAppName = std::string());
// A new random identifier, 36-character hyphenated lower-case form.
std::string NewAdIdentifier();

// What the three web-view adverts share.
class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
 public:
  WebViewAd(AdUnit unit, std::weak_ptr<CrossPromoService> service) : unit_(unit), service_(std::move(service)) {}

  bool isDestroyed = false;
  bool impressionTracked = false;
  std::string identifier = NewAdIdentifier();
  std::string localHostAssetUrl;
  std::string localContentAssetUrl;
  DisplayedAdInfo currentlyDisplayedAdInfo;

  void Impress() override;
  void Click() override;
  void Destroy() override { isDestroyed = true; }
  // The native side's "shown" with its success flag.
  void Executed(bool success);

 protected:
  bool CanBeUsed();

 private:
  AdUnit unit_;
  std::weak_ptr<CrossPromoService> service_;
};

class Banner : public WebViewAd {
 public:
  static constexpr AdUnit kAdUnit = AdUnit::Banner;
  explicit Banner(std::weak_ptr<CrossPromoService> service = {})
      : WebViewAd(kAdUnit, std::move(service)) {}
  void Show() override;
  void Hide() override;
  void Destroy() override;
};

class Interstitial : public WebViewAd {
 public:
  static constexpr AdUnit kAdUnit = AdUnit::Interstitial;
  explicit Interstitial(std::weak_ptr<CrossPromoService> service = {})
      : WebViewAd(kAdUnit, std::move(service)) {}
  void Show() override;
  void Hide() override;
};

class Rewarded : public WebViewAd {
 public:
  static constexpr AdUnit kAdUnit = AdUnit::Rewarded;
  explicit Rewarded(std::weak_ptr<CrossPromoService> service = {})
      : WebViewAd(kAdUnit, std::move(service)) {}
  void Show() override;
  void Hide() override { HideWithResult(false); }
  void HideWithResult(bool grantReward);

  Event<bool> HiddenWithResult;  // raised before Hidden
  bool GrantReward = false;
};

}  // namespace Talvane::CrossPromo
