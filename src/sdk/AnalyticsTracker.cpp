/*
 * Sends ad display, fill and failure events to FirebaseBinding and leaves banners out of all
 * three. Displays are also counted in the preference store to log milestones. A failure is held
 * back in AdFailRoutine until a request to the connectivity-check address succeeds; that address
 * comes from SetConnectivityCheck or, failing that, from the local configuration.
 */
#include "sdk/AnalyticsTracker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/ThreadUtility.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

using Talvane::Network::HttpRequest;
using Talvane::Network::HttpResponse;

Talvane::Network::HttpClient& MainThreadClient() {
  static Talvane::Network::HttpClient client([](std::function<void()> call) {
    Talvane::Utility::ThreadUtility::ExecuteOnMainThread(std::move(call));
  });
  return client;
}

}  // namespace

const char* AdTypeName(AdType type) {
  switch (type) {
    case AdType::interstitial: return "interstitial";
    case AdType::rewarded: return "rewarded";
    case AdType::banner: return "banner";
  }
  return "interstitial";
}

void AnalyticsTracker::SetConnectivityCheck(
    std::string url,
    std::function<void(HttpRequest, std::function<void(HttpResponse)>)> send) {
  // Set even for an empty address, so the configuration is no longer consulted and every failure
  // is then treated as offline.
  connectivityCheckSet_ = true;
  connectivityCheckUrl_ = std::move(url);
  send_ = std::move(send);
}

void AnalyticsTracker::TrackDisplay(AdType type, const std::string& placement) {
  if (type == AdType::banner) return;
  FirebaseBinding::LogEvent("ad", {{"ad_type", AdTypeName(type)}, {"ad_location", placement}});
  if (type == AdType::rewarded) FirebaseBinding::LogEvent("ad_video", {{"ad_location", placement}});
  engine::PreferenceStore& prefs = engine().prefs();
  const int count = prefs.GetInt(kDisplayedAdsCountKey, 0) + 1;
  prefs.SetInt(kDisplayedAdsCountKey, count);
  // Only exact matches log: the fifth display sends "ads_5", the sixth nothing. The count rises by
  // one per call and outlives the run, so no milestone is jumped over.
  if (std::find(trackedNumbers.begin(), trackedNumbers.end(), count) != trackedNumbers.end()) {
    FirebaseBinding::LogEvent("ads_" + std::to_string(count));
  }
}

void AnalyticsTracker::TrackFill(AdType type) {
  if (type == AdType::banner) return;
  FirebaseBinding::LogEvent("ad_fill", {{"ad_type", AdTypeName(type)}});
}

void AnalyticsTracker::TrackAdFail(AdType type, const std::string& placement) {
  if (type == AdType::banner) return;
  StartRoutine(AdFailRoutine(type, placement));
}

// The placement is taken by value because the routine goes on after TrackAdFail has returned, when
// a reference to the caller's string could be dangling.
engine::Routine AnalyticsTracker::AdFailRoutine(AdType type, std::string placement) {
  co_await engine::EndOfFrame{};
  if (!connectivityCheckSet_) {
    connectivityCheckSet_ = true;
    connectivityCheckUrl_ = Tovik::GetLocalParameter(kConnectivityCheckKey);
  }
  // Stays false when there is no address to ask, so the failure is logged as a warning and no
  // event is sent.
  bool online = false;
  if (!connectivityCheckUrl_.empty()) {
    HttpRequest request;
    request.url = connectivityCheckUrl_;
    request.timeout = std::chrono::milliseconds(10000);
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    auto done = [answer](HttpResponse response) { *answer = std::move(response); };
    if (send_) {
      send_(std::move(request), done);
    } else {
      MainThreadClient().Send(std::move(request), done);
    }
    engine::WaitUntil answered{[answer] { return answer->has_value(); }};
    co_await answered;
    const HttpResponse& response = **answer;
    // Any status from 1 to 399 proves the network is up, so 204 and 302 count while 404 does not.
    online = response.Completed() && response.status > 0 && response.status < 400;
  }
  if (!online) {
    engine::EngineLog::Warning("No internet connection");
    co_return;
  }
  FirebaseBinding::LogEvent("ad_fail", {{"ad_type", AdTypeName(type)}, {"ad_location", placement}});
}

bool AnalyticsTracker::IsTablet(float widthPixels, float heightPixels, float xdpi, float ydpi) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative values,
  // before anything is divided by them.
  if (!(xdpi > 0.f) || !(ydpi > 0.f) || !std::isfinite(xdpi) || !std::isfinite(ydpi)) return false;
  // Pixels over dpi give inches: 1600 x 2560 at 320 dpi is 5 x 8 inches, a diagonal of about 9.4
  // and a tablet; 1080 x 1920 at 480 dpi is about 4.6 and not one.
  const double diagonal =
      std::sqrt(std::pow(heightPixels / ydpi, 2.0) + std::pow(widthPixels / xdpi, 2.0));
  return diagonal >= kTabletDiagonalInches;
}

void AnalyticsTracker::TrackNoTablet() {
  const engine::Screen& screen = engine().screen();
  // The screen has a single dpi, used for both axes. If it cannot be read, IsTablet answers false
  // and the device counts as no tablet.
  if (!IsTablet(static_cast<float>(screen.width), static_cast<float>(screen.height), screen.dpi,
                screen.dpi)) {
    FirebaseBinding::LogEventOnce("no_tablet");
  }
}

}  // namespace rampline::sdk
