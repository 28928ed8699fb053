#pragma once
// Advert analytics on the child "AnalyticsTracker" of the SDK object: display, fill and
// failure events per advert type, display-count milestones, and the one-time "no_tablet"
// event. A failure is reported only when the network is up (a connectivity check first),
// so offline players do not flood the failure figures.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/core/HttpClient.h"

namespace rampline::sdk {

enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };
const char* AdTypeName(AdType type);

class AnalyticsTracker final : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AnalyticsTracker";
  static constexpr const char* kDisplayedAdsCountKey = "tovik_displayed_ads_count";
  // The local configuration key naming the connectivity-check page.
  static constexpr const char* kConnectivityCheckKey = "ConnectivityCheckUrl";
  static constexpr double kTabletDiagonalInches = 7.0;
  const std::vector<int> trackedNumbers{5, 10, 25, 50, 75, 100, 200};

  void TrackDisplay(AdType type, const std::string& placement);
  void TrackFill(AdType type);
  void TrackAdFail(AdType type, const std::string& placement);
  void TrackNoTablet();

  // Display metrics in pixels and dots per inch; a dpi of 0 cannot be read.
  static bool IsTablet(float widthPixels, float heightPixels, float xdpi, float ydpi);

  // The connectivity-check address and how to send (tests); default: the framework's
  // client answering on the main thread.
  void SetConnectivityCheck(
      std::string url,
      std::function<void(Talvane::Network::HttpRequest,
                         std::function<void(Talvane::Network::HttpResponse)>)>
          send = {});

 private:
  engine::Routine AdFailRoutine(AdType type, std::string placement);

  bool connectivityCheckSet_ = false;  // else read from the local configuration at first use
  std::string connectivityCheckUrl_;
  std::function<void(Talvane::Network::HttpRequest,
                     std::function<void(Talvane::Network::HttpResponse)>)>
      send_;
};

}  // namespace rampline::sdk
