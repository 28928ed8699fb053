/*
 * Shows the web-view adverts and turns their native outcomes into impressions, clicks and
 * subscriber events. Show passes the identifier, host page and JSON content to the platform; the
 * controllers later answer through Executed, Click, Hidden or HideWithResult. Impressions and
 * clicks go on to the service, which is held weakly, so an advert may outlive it. Once isDestroyed
 * is set, Show refuses to run.
 */
#include "framework/crosspromo/WebViewAds.h"

#include <cctype>
#include <exception>
#include <random>
#include <stdexcept>

#include "framework/core/Exceptions.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/WebViewAdControllers.h"
#include "platform/WebViewAdViews.h"

namespace Talvane::CrossPromo {

// The cast to unsigned char is needed because tolower is undefined for negative char values.
// "TRUE" gives true; "1" and an empty string give false.
bool ParseShownFlag(const std::string& data) {
  std::string lower;
  for (char c : data) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "true";
}

// An empty app name leaves its key out altogether instead of sending an empty value, which is how
// banners call it.
std::string DisplayContent(const std::string& localContentAssetUrl, const std::string& promotedAppName) {
  std::map<std::string, std::string> content{{"$asset_path_0$", localContentAssetUrl}};
  if (!promotedAppName.empty()) content["$app_name$"] = promotedAppName;
  return Serialization::Json::SerializeToString(content);
}

// Draws 32 hex digits and puts hyphens before digits 8, 12, 16 and 20, giving groups of
// 8-4-4-4-12. The generator is per thread, so no lock is needed.
std::string NewAdIdentifier() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    int digit = static_cast<int>(random() & 15);
    if (i == 12) digit = 4;                       // version 4
    // Keeps two random bits: a drawn 13 becomes 8 + 1 = 9, so the digit is always 8, 9, a or b.
    if (i == 16) digit = 8 + (digit & 3);         // variant 10xx
    id += hex[digit];
  }
  return id;
}

bool WebViewAd::CanBeUsed() {
  if (!isDestroyed) return true;
  Exceptions::Throw(InvalidOperationException(
      "This ad is disposed and should no longer be used. Request new ad through the service."));
  // Callers stop on this answer should Throw return.
  return false;
}

// The flag is set before the service is called, so a repeated or nested call cannot count the
// advert twice. It stays set even when the service is gone.
void WebViewAd::Impress() {
  if (impressionTracked) return;
  impressionTracked = true;
  if (auto service = service_.lock()) service->ExecuteImpression(unit_, currentlyDisplayedAdInfo);
}

// The impression is recorded before subscribers hear of Shown; a failed show records none.
void WebViewAd::Executed(bool success) {
  if (success) {
    Impress();
    Shown();
  } else {
    ShowFailed();
  }
}

void WebViewAd::Click() {
  try {
    auto service = service_.lock();
    if (!service) throw std::runtime_error("the cross-promotion service is gone");
    // Clicked once the click's run has ended, however it ended.
    std::weak_ptr<WebViewAd> weak = weak_from_this();
    // The callback holds the advert weakly: if it is released before the run ends, Clicked is not
    // raised.
    service->ExecuteClickAsync(unit_, currentlyDisplayedAdInfo, [weak](bool) {
      if (auto self = weak.lock()) self->Clicked();
    });
  } catch (const std::exception& failure) {
    Log::ErrorFormat("[CP] Exception during click.\n{0}", failure.what());
  }
}

void Banner::Show() {
  if (!CanBeUsed()) return;
  const std::string content = DisplayContent(localContentAssetUrl);
  Log::Info("[CP] Show banner with id " + identifier + ".\nHost asset " + localHostAssetUrl +
            "\nContents:" + content);
  rampline::platform::ShowBanner(identifier, localHostAssetUrl, content);
}

// The platform call names no advert. The banner is not flagged as destroyed, so it can be shown
// again.
void Banner::Hide() {
  Log::Info("[CP] Hide banner");
  rampline::platform::HideBanner();
  Hidden();
}

void Banner::Destroy() {
  isDestroyed = true;
  rampline::platform::UnloadBanner();
}

void Interstitial::Show() {
  if (!CanBeUsed()) return;
  const std::string content = DisplayContent(localContentAssetUrl, currentlyDisplayedAdInfo.promotedAppName);
  Log::Info("[CP] Show interstitial with id " + identifier + ".\nHost asset " +
            localHostAssetUrl + "\nContents:" + content);
  rampline::platform::ShowInterstitial(identifier, localHostAssetUrl, content);
}

void Interstitial::Hide() {
  Hidden();
  isDestroyed = true;
}

void Rewarded::Show() {
  if (!CanBeUsed()) return;
  const std::string content = DisplayContent(localContentAssetUrl, currentlyDisplayedAdInfo.promotedAppName);
  Log::Info("[CP] Show rewarded with id " + identifier + ".\nHost asset " + localHostAssetUrl +
            "\nContents:" + content);
  rampline::platform::ShowRewarded(identifier, localHostAssetUrl, content,
                                   std::make_shared<RewardedAndroidListner>());
}

// The flag and GrantReward are set before either event, so subscribers already see the final state
// and cannot show this advert again.
void Rewarded::HideWithResult(bool grantReward) {
  isDestroyed = true;
  GrantReward = grantReward;
  HiddenWithResult(grantReward);
  Hidden();
}

}  // namespace Talvane::CrossPromo
