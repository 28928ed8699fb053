/*
 * Reports ad clicks and impressions to the outside and answers through `done` whether the event
 * was handled. An impression is a fetch of its tracking address, tried up to three times. A click
 * is either opened directly by the platform, or fetched first so that the redirect it answers with
 * can be turned into a store link and opened. An empty tracking address answers false, which lets
 * the service offer the event to its next target. The registration at the end makes the three
 * classes known to the registry from which the service builds its target lists.
 */
#include <exception>

#include "framework/core/HttpClient.h"
#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/DefaultClickTarget.h"
#include "framework/crosspromo/DefaultImpressionTarget.h"
#include "framework/crosspromo/RedirectAndOpenStoreClickTarget.h"
#include "platform/UrlOpener.h"

namespace Talvane::CrossPromo {
namespace {

constexpr int kImpressionAttempts = 3;
constexpr const char* kGooglePlayHost = "play.google.com";

void ToMainThread(std::function<void()> callback) {
  Utility::ThreadUtility::ExecuteOnMainThread(std::move(callback));
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The host of an absolute address; empty when there is none.
std::string HostOf(const std::string& url) {
  // An authority of "me@host:443" loses everything up to the last @ and then the port, leaving
  // "host". Without a colon the final substr runs to the end and keeps the whole remainder.
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return {};
  const auto start = schemeEnd + 3;
  auto end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const auto at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  const auto colon = authority.find(':');
  return authority.substr(0, colon);
}

}  // namespace

void DefaultClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& info, TargetDone done) {
  if (info.clickTrackingUrl.empty()) {
    done(false);
    return;
  }
  done(rampline::platform::OpenUrl(info.clickTrackingUrl));
}

DefaultImpressionTarget::DefaultImpressionTarget()
    : httpClient_(std::make_unique<Network::HttpClient>(ToMainThread)) {}
DefaultImpressionTarget::~DefaultImpressionTarget() = default;

void DefaultImpressionTarget::ExecuteImpression(AdUnit, const DisplayedAdInfo& info,
                                                TargetDone done) {
  if (info.impressionTrackingUrl.empty()) {
    done(false);
    return;
  }
  Attempt(info.impressionTrackingUrl, 1, std::move(done));
}

void DefaultImpressionTarget::Attempt(std::string url, int attempt, TargetDone done) {
  // The answer may arrive after this target is destroyed. The weak token shows that before `this`
  // is used, and then only `done` is called.
  std::weak_ptr<int> alive = alive_;
  try {
    httpClient_->Get(url, [this, alive, url, attempt, done](Network::HttpResponse response) {
      if (alive.expired()) {
        done(false);
        return;
      }
      if (response.Completed() && response.IsSuccessStatus()) {
        done(true);
        return;
      }
      Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
      // Attempts count from 1: a failure on 1 or 2 sends the request again at once, a failure on 3
      // answers false.
      if (attempt >= kImpressionAttempts) {
        done(false);
        return;
      }
      Attempt(url, attempt + 1, done);
    });
  } catch (const std::exception& failure) {
    // An exception thrown by the send itself uses up an attempt just as a failed response does.
    Log::WarningFormat("[cp] Unexpected exception when sending impression.\n{0}", failure.what());
    Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
    if (attempt >= kImpressionAttempts) {
      done(false);
    } else {
      Attempt(url, attempt + 1, done);
    }
  }
}

RedirectAndOpenStoreClickTarget::RedirectAndOpenStoreClickTarget() = default;
RedirectAndOpenStoreClickTarget::~RedirectAndOpenStoreClickTarget() = default;

void RedirectAndOpenStoreClickTarget::Initialize() {
  // Until this has run, ExecuteClick answers false. A repeated call keeps the client it already
  // has.
  if (!httpClient_) httpClient_ = std::make_unique<Network::HttpClient>(ToMainThread);
}

std::string RedirectAndOpenStoreClickTarget::StoreAddressFor(const std::string& target) {
  if (HostOf(target).find(kGooglePlayHost) == std::string::npos) return target;
  const auto query = target.find('?');
  std::string tail = query == std::string::npos ? std::string() : target.substr(query);
  const auto fragment = tail.find('#');
  if (fragment != std::string::npos) tail.resize(fragment);
  return "market://details" + tail;
}

void RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& info,
                                                   TargetDone done) {
  if (!httpClient_ || !Network::IsSupportedUrl(info.clickTrackingUrl)) {
    done(false);
    return;
  }
  Network::HttpRequest request;
  request.url = info.clickTrackingUrl;
  // The redirect has to come back as a response, because its Location header is the destination to
  // be opened below.
  request.followRedirects = false;
  std::weak_ptr<int> alive = alive_;
  const std::string clickUrl = info.clickTrackingUrl;
  httpClient_->Send(std::move(request), [alive, clickUrl, done](Network::HttpResponse response) {
    if (alive.expired() || !response.Completed()) {
      done(false);
      return;
    }
    // A completed response that is not a redirect leaves the tracking address itself as the
    // destination.
    std::string target = clickUrl;
    if (IsRedirect(response.status)) {
      auto location = response.Header("Location");
      if (!location || location->empty()) {
        done(false);
        return;
      }
      target = *location;
    }
    // Server-given addresses go only to the platform opener, which takes http, https and
    // store links and refuses the rest. The fetch above counted the click: a refused
    // destination opens nothing, and no later target may open the tracking address again.
    const std::string destination = StoreAddressFor(target);
    if (!rampline::platform::OpenUrl(destination)) {
      Log::WarningFormat("[CP] Click destination refused, nothing opened: {0}", destination);
      done(TargetAnswer::Refused());
      return;
    }
    done(true);
  });
}

// Has to run before the service creates its targets, since that is when the registry is asked for
// the implementations of both interfaces.
void RegisterAdTargetTypes() {
  ReflectionUtility::Register<RedirectAndOpenStoreClickTarget, IClickTarget>();
  ReflectionUtility::Register<DefaultClickTarget, IClickTarget>();
  ReflectionUtility::Register<DefaultImpressionTarget, IImpressionTarget>();
}

}  // namespace Talvane::CrossPromo
