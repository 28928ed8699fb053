/*
 * Reports displayed adverts to the promotion server as "display" events. Initialize reads the
 * consent state and, where allowed, requests the advertising identifier, which arrives later and
 * is kept for the following impressions. ExecuteImpression checks consent again each time, builds
 * the payload and passes it to SendEvent, which posts it as JSON. Asynchronous callbacks hold a
 * weak reference to alive_ and check it before they use the target.
 */
#include "framework/crosspromo/plimo/PlimoImpressionTarget.h"

#include <exception>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/HttpClient.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "framework/crosspromo/plimo/PlimoScheduling.h"
#include "platform/AdvertisingIdentifier.h"

namespace Talvane::CrossPromo::Plimo {

PlimoImpressionTarget::PlimoImpressionTarget()
    : httpClient_(std::make_unique<Network::HttpClient>(DispatchToMainThread)) {}

PlimoImpressionTarget::~PlimoImpressionTarget() { Deinitialize(); }

// A configuration set on the object wins over the global one; with neither, a node with default
// values is used. SendEvent calls this for each event, so it works with the node as it is then.
std::shared_ptr<PlimoConfigNode> PlimoImpressionTarget::ReadNode() const {
  std::shared_ptr<Config> config = config_ ? config_ : Core::Config();
  return config ? config->GetNode<PlimoConfigNode>() : std::make_shared<PlimoConfigNode>();
}

// Without a consent source the identifier is requested at once and nothing is subscribed. With
// one, it is requested now if already granted, and again whenever a grant is announced. The
// subscription token is overwritten here, so call Deinitialize before initializing again.
void PlimoImpressionTarget::Initialize() {
  ReadNode();
  appId_ = GetApplicationMetadataSource()->PackageIdentifier();
  idfv_.reset();
  consent_ = GetAdConsentSource();
  if (!consent_) {
    Log::Warning(
        "[plimo] Consent Service implementation is not available in project. App might be "
        "liable for using IDFA w/o consent.");
    RequestIdfa();
    return;
  }
  if (consent_->GetConsentStatus(AdConsentType::AdvertisingIdentifier) ==
      AdConsentStatus::Granted) {
    RequestIdfa();
  }
  std::weak_ptr<int> alive = alive_;
  consentToken_ = consent_->ConsentChanged.Subscribe(
      [this, alive](AdConsentType type, AdConsentStatus status) {
        // The alive check has to come first, since `this` may no longer exist when it fails.
        if (alive.expired() || type != AdConsentType::AdvertisingIdentifier) return;
        switch (status) {
          case AdConsentStatus::Granted: RequestIdfa(); return;
          case AdConsentStatus::Unknown:
          // A withdrawn consent leaves the stored identifier in place; ExecuteImpression is what
          // keeps it out of the payload.
          case AdConsentStatus::Denied: return;
        }
        Exceptions::Throw(ArgumentOutOfRangeException("status", "Unknown consent status."));
      });
}

// A token of 0 means no subscription, so calling this again, as the destructor does, has no
// further effect.
void PlimoImpressionTarget::Deinitialize() {
  if (consent_ && consentToken_ != 0) consent_->ConsentChanged.Unsubscribe(consentToken_);
  consentToken_ = 0;
}

// The answer comes later; until then idfa_ keeps its previous value, and impressions in between
// are built from that.
void PlimoImpressionTarget::RequestIdfa() {
  std::weak_ptr<int> alive = alive_;
  rampline::platform::RequestAdvertisingIdentifierAsync(
      [this, alive](const rampline::platform::AdvertisingIdentifierAnswer& answer) {
        if (!alive.expired()) idfa_ = answer.identifier;
      },
      DispatchToMainThread);
}

// Calls done(false) when the impression is not reported from here, and leaves the answer to
// SendEvent otherwise. The early exits call done without testing it, so it must not be empty.
void PlimoImpressionTarget::ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info,
                                              TargetDone done) {
  // An entry that brings its own impression tracking address is not reported as a server event.
  if (!info.impressionTrackingUrl.empty()) {
    done(false);
    return;
  }
  std::string identifier = idfa_;
  if (consent_) {
    // Only an explicit denial stops the event; with an unknown analytics status it is still sent.
    if (consent_->GetConsentStatus(AdConsentType::Analytics) == AdConsentStatus::Denied) {
      done(false);
      return;
    }
    // The identifier is treated more strictly: anything but a grant, unknown included, replaces it
    // with DefaultIdfa, while the event itself still goes out.
    if (consent_->GetConsentStatus(AdConsentType::AdvertisingIdentifier) !=
        AdConsentStatus::Granted) {
      identifier = DefaultIdfa;
    }
  }
  const char* placement = nullptr;
  switch (adUnit) {
    case AdUnit::EmbeddedSquare: placement = "default"; break;
    case AdUnit::Banner: placement = "banner"; break;
    case AdUnit::Interstitial: placement = "interstitial"; break;
    case AdUnit::Rewarded: placement = "rewarded"; break;
  }
  // The switch has no default, so a value outside the four units leaves the pointer null and is
  // caught here.
  if (!placement) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    // Gives the caller an answer even if Throw returns.
    done(false);
    return;
  }
  EventPayload payload;
  payload.idfa = identifier;
  payload.idfv = idfv_;
  payload.appId = appId_;
  payload.eventType = "display";
  payload.adUnitType = placement;
  // What the queue answer did not give reaches the server as null, as it came.
  auto given = [](const std::string& text) { return text.empty() ? OptionalString() : OptionalString(text); };
  payload.promotedAppId = given(info.promotedAppId);
  payload.promotedAppName = given(info.promotedAppName);
  payload.promotedAppType = given(info.promotedMediaType);
  payload.assetUrl = given(info.creationId);
  payload.clickTrackingUrl = given(info.clickTrackingUrl);
  SendEvent(payload, std::move(done));
}

// Answers true whether or not the server accepted the event: failures are logged, not retried. A
// request that got no response is a warning; a response such as 500 is an error.
void PlimoImpressionTarget::SendEvent(const EventPayload& payload, TargetDone done) {
  try {
    auto node = ReadNode();
    Network::HttpRequest request;
    request.method = Network::HttpRequest::Method::Post;
    request.url = ServiceAddress(node->EffectiveServiceUrl(), "api/event");
    request.body = Serialization::Json::SerializeToString(payload);
    request.contentType = "application/json";
    std::weak_ptr<int> alive = alive_;
    // done is copied into the callback, not moved, because the catch block below still needs it if
    // Send throws.
    httpClient_->Send(std::move(request), [alive, done](Network::HttpResponse response) {
      if (!response.Completed()) {
        Log::WarningFormat("[plimo] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                           "HttpClient", response.errorMessage);
      } else if (!response.IsSuccessStatus()) {
        Log::ErrorFormat("[plimo] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}",
                         response.status, response.body);
      }
      // After the target is destroyed the outcome is still logged, but done is no longer called.
      if (!alive.expired() && done) done(true);
    });
  } catch (const std::exception& failure) {
    Log::ErrorFormat("[plimo] Impression event failed client-side.\nException:{0}\nMessage:\n{1}",
                     FilteredLogger::RuntimeTypeName(failure), failure.what());
    done(true);
  }
}

}  // namespace Talvane::CrossPromo::Plimo
