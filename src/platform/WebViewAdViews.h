#pragma once
// Stand-in for the publisher's native web-view advert classes (banner, interstitial,
// rewarded). The phone shows the host page with the creative it names; this stand-in
// checks that the creative named by "$asset_path_0$" in the display content exists and
// reports what the native views report: to the named proxy objects (through the sink the
// framework installs) for banners and interstitials, to the listener for rewarded adverts.
// Interstitial and rewarded views close by themselves after `closeAfterSeconds` (the
// rewarded one granting its reward), from a thread of their own as the native side does.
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

}  // namespace rampline::platform
