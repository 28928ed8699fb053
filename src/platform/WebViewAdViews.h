#pragma once
// Stand-in for the publisher's native web-view advert classes (banner, interstitial,
// rewarded). The phone shows the host page with the creative it names by "$asset_path_0$"
// in the display content. With a screen installed on the engine (WebViewAdScreen) the
// views are drawn there and the player closes and clicks them; without one (tests of the
// framework alone) this only checks that the creative exists and closes interstitial and
// rewarded views after `closeAfterSeconds` (the rewarded one granting its reward), from a
// thread of its own as the native side does. Either way the views report what the native
// ones report: to the named proxy objects (through the sink the framework installs) for
// banners and interstitials, to the listener for rewarded adverts, and a banner's hiding
// through the banner's event callback.
#include <functional>
#include <memory>
#include <string>

namespace rampline::platform {

// The native listener interface of rewarded web views.
class IWebViewAdEventListener {
 public:
  virtual ~IWebViewAdEventListener() = default;
  virtual void OnAdEventReceived(const std::string& adId, const std::string& eventId,
                                 const std::string& data) = 0;
};

// Where proxy events go: (proxy object name, operation, argument). Any thread.
using WebViewEventSink =
    std::function<void(const std::string&, const std::string&, const std::string&)>;
void SetWebViewEventSink(WebViewEventSink sink);
// Where a banner's events without a proxy operation go ("hidden"): (adId, eventId, data).
using WebViewAdAction =
    std::function<void(const std::string&, const std::string&, const std::string&)>;
void SetBannerAdAction(WebViewAdAction action);

// The reporting paths, for the views' drawing.
constexpr const char* kBannerProxyName = "core_CrossPromo_banners";
constexpr const char* kInterstitialProxyName = "core_CrossPromo_Interstitials";
void SendWebViewProxyEvent(const std::string& proxy, const std::string& operation,
                           const std::string& argument);
void SendBannerAdAction(const std::string& adId, const std::string& eventId,
                        const std::string& data);

struct WebViewStandInSettings {
  double closeAfterSeconds = 3.0;
};
void SetWebViewStandInSettings(WebViewStandInSettings settings);

void ShowBanner(const std::string& bannerId, const std::string& hostPagePath,
                const std::string& displayContent);
void HideBanner();
void UnloadBanner();
void ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                      const std::string& displayContent);
void ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                  const std::string& displayContent,
                  std::shared_ptr<IWebViewAdEventListener> listener);

// Waits until the views' own threads have ended (tests, shutdown).
void JoinWebViewThreads();

class WebViewAdScreen;
// The screen the views draw on from now on; null: none (the screen's own install and end).
void SetWebViewAdScreen(WebViewAdScreen* screen);

}  // namespace rampline::platform
