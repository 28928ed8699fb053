/*
 * Turns an advertising-identifier consent decision into waterfall data for the ad unit
 * controllers. Initialize gathers the node and app id, then the consent status either starts a
 * platform identifier request, queries with the default identifier, or waits for a change event.
 * The query posts a JSON payload, and its answer is retried, dropped, or parsed on a detached
 * worker before the main thread hands each enabled unit its entries. Callbacks capture a weak copy
 * of alive_ beside the raw object pointer and test it before touching members, so completions
 * arriving after destruction do nothing.
 */
#include "framework/crosspromo/plimo/PlimoWaterfallSource.h"

#include <exception>
#include <thread>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/HttpClient.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/BannerSize.h"
#include "framework/crosspromo/IAdUnitController.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "framework/crosspromo/plimo/PlimoIdentifiers.h"
#include "platform/AdvertisingIdentifier.h"

namespace Talvane::CrossPromo::Plimo {
namespace {

// Counts the first request too, so three attempts mean at most two waits.
constexpr int kAttempts = 3;
constexpr float kRetryWaitSeconds = 3.f;

std::string Text(const OptionalString& value) { return value.value_or(std::string()); }

// Fills the fields that the banner, square and page elements share. Absent optional values become
// empty strings, so an entry does not show whether the server left a field out or sent it empty.
template <class Element>
WaterfallEntry BaseEntry(const Element& element) {
  WaterfallEntry entry;
  entry.internalId = Text(element.appId);
  entry.targetPlacement = "default";
  entry.impressionUrl = Text(element.impressionUrl);
  entry.clickUrl = Text(element.clickUrl);
  entry.displayName = Text(element.appName);
  entry.mediaType = Text(element.mediaType);
  return entry;
}

// The content address doubles as the creation id, so two entries with the same address also share
// their id.
void SetContent(WaterfallEntry& entry, const std::string& url) {
  entry.contentAssetsUrl["video"] = url;
  entry.creationId = url;
}

std::vector<WaterfallEntry> Convert(const std::vector<BannerQueueResponseElement>& list,
                                    const std::string& bannerHtmlContainer) {
  // Decided once for the whole list. A width of exactly 700 still takes the standard banner; 701
  // takes the iPad one.
  const bool wide = GetSupportedBannerSize().width > 700;
  std::vector<WaterfallEntry> out;
  for (const auto& element : list) {
    WaterfallEntry entry = BaseEntry(element);
    entry.hostAssetUrl = bannerHtmlContainer;
    SetContent(entry, Text(wide ? element.assets.ipadBannerUrl : element.assets.standardBannerUrl));
    out.push_back(std::move(entry));
  }
  return out;
}

// Unlike the other units, embedded squares get no host page: hostAssetUrl keeps its default.
std::vector<WaterfallEntry> Convert(const std::vector<EmbeddedSquareQueueResponseElement>& list) {
  std::vector<WaterfallEntry> out;
  for (const auto& element : list) {
    WaterfallEntry entry = BaseEntry(element);
    SetContent(entry, Text(element.assets.videoUrl));
    out.push_back(std::move(entry));
  }
  return out;
}

// Serves interstitials and rewarded adverts, whose elements each name their own HTML page instead
// of sharing one container as banners do.
template <class Element>
std::vector<WaterfallEntry> ConvertPage(const std::vector<Element>& list) {
  std::vector<WaterfallEntry> out;
  for (const auto& element : list) {
    WaterfallEntry entry = BaseEntry(element);
    entry.hostAssetUrl = Text(element.assets.htmlUrl);
    SetContent(entry, Text(element.assets.videoUrl));
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

PlimoWaterfallSource::PlimoWaterfallSource()
    : client_(std::make_unique<Network::HttpClient>(DispatchToMainThread)) {}

PlimoWaterfallSource::~PlimoWaterfallSource() { StopListening(); }

// A config set through UseConfig wins over the framework's, and without either a default node is
// used. The consent step must stay last: a Denied status queries within this very call and needs
// the node and app id already in place.
void PlimoWaterfallSource::Initialize(GetAdController getAdController) {
  getAdController_ = std::move(getAdController);
  std::shared_ptr<Config> config = config_ ? config_ : Core::Config();
  configNode_ = config ? config->GetNode<PlimoConfigNode>() : std::make_shared<PlimoConfigNode>();
  appId_ = GetApplicationMetadataSource()->StoreApplicationIdentifier();
  idfv_.reset();
  Log::Info("Initializing plimo waterfall source");
  consent_ = GetAdConsentSource();
  if (consent_) {
    HandleConsentStatus(consent_->GetConsentStatus(AdConsentType::AdvertisingIdentifier));
  } else {
    Log::Warning(
        "[plimo] Consent Service implementation is not available in project. App might be "
        "liable for using IDFA w/o consent.");
    RequestIdfa();
  }
}

// Dropping the node also turns a later QueryServiceForAds into a no-op, as that method returns
// when there is none.
void PlimoWaterfallSource::Deinitialize() {
  StopListening();
  getAdController_ = {};
  configNode_.reset();
}

void PlimoWaterfallSource::GetSkAdNetworkSignatureAsync(const std::string&, AdUnit, std::uint16_t,
                                                        SignatureCallback done) {
  if (done) done(std::make_shared<SignResponse>());
}

void PlimoWaterfallSource::HandleConsentStatus(AdConsentStatus status) {
  switch (status) {
    case AdConsentStatus::Unknown: ListenForConsent(); return;
    case AdConsentStatus::Granted: RequestIdfa(); return;
    case AdConsentStatus::Denied:
      // Overwrites an identifier kept from an earlier grant, so the query after a denial does not
      // carry it.
      idfa_ = DefaultIdfa;
      QueryServiceForAds();
      return;
  }
  Exceptions::Throw(ArgumentOutOfRangeException("status", "Unknown consent status."));
}

void PlimoWaterfallSource::ListenForConsent() {
  // Token 0 means "not subscribed". The check keeps a repeated Unknown status from adding a second
  // subscription.
  if (!consent_ || consentToken_ != 0) return;
  std::weak_ptr<int> alive = alive_;
  consentToken_ = consent_->ConsentChanged.Subscribe(
      [this, alive](AdConsentType type, AdConsentStatus status) {
        // Changes to other consent types leave the subscription in place.
        if (alive.expired() || type != AdConsentType::AdvertisingIdentifier) return;
        // Unsubscribing first makes each subscription one-shot: Granted or Denied ends the
        // listening, while Unknown subscribes afresh through HandleConsentStatus.
        StopListening();
        HandleConsentStatus(status);
      });
}

void PlimoWaterfallSource::StopListening() {
  if (consent_ && consentToken_ != 0) consent_->ConsentChanged.Unsubscribe(consentToken_);
  consentToken_ = 0;
}

void PlimoWaterfallSource::RequestIdfa() {
  std::weak_ptr<int> alive = alive_;
  const bool asked = rampline::platform::RequestAdvertisingIdentifierAsync(
      [this, alive](const rampline::platform::AdvertisingIdentifierAnswer& answer) {
        if (alive.expired()) return;
        Log::InfoFormat("[plimo] Received idfa from Engine. {0} {1} {2}",
                        DescribeIdentifier(answer.identifier), answer.trackingEnabled,
                        answer.error);
        // An empty identifier, whatever the reason, falls back to the default, so the payload
        // still carries a value.
        idfa_ = answer.identifier.empty() ? std::string(DefaultIdfa) : answer.identifier;
        QueryServiceForAds();
      },
      DispatchToMainThread);
  // When the platform does not take the request, the query goes out with the current idfa_, which
  // is the default until an answer has replaced it.
  if (!asked) QueryServiceForAds();
}

void PlimoWaterfallSource::QueryServiceForAds() {
  if (!configNode_) return;
  if (appId_.empty()) {
    Log::Warning(
        "[plimo] App Id is not set in Plimo Config Node. Won't query service for ads.");
    return;
  }
  QueuePayload payload;
  payload.idfa = idfa_;
  payload.idfv = idfv_;
  payload.appId = appId_;
  auto metadata = GetApplicationMetadataSource();
  payload.regionCode = metadata->RegionCode();
  payload.deviceLanguage = metadata->LanguageCode();
  // These names are the server's, not the node's: embedded squares are asked for as "video". With
  // only banners and rewarded enabled the list is "banner", "rewarded".
  if (configNode_->queryForBanners) payload.adUnits.push_back("banner");
  if (configNode_->queryForEmbeddedSquare) payload.adUnits.push_back("video");
  if (configNode_->queryForInterstitials) payload.adUnits.push_back("interstitial");
  if (configNode_->queryForRewarded) payload.adUnits.push_back("rewarded");
  if (payload.adUnits.empty()) {
    Log::Warning(
        "[plimo] There's no ad unit for which 'Use' is marked as 'true' in the Plimo Config "
        "Node. Won't query service for ads.");
    return;
  }
  // The payload is serialized once here and the text passed along, so a retry sends the same body
  // even if the identifier or node has changed since.
  QueryForAdUnitsQueue(ServiceAddress(configNode_->EffectiveServiceUrl(), "api/queue"),
                       Serialization::Json::SerializeToString(payload), 1);
}

void PlimoWaterfallSource::QueryForAdUnitsQueue(std::string url, std::string body, int attempt) {
  Log::InfoFormat("Querying {0} on attempt {1} of {2}", url, attempt, kAttempts);
  Network::HttpRequest request;
  request.method = Network::HttpRequest::Method::Post;
  request.url = url;
  request.body = body;
  request.contentType = "application/json";
  request.maxResponseBytes = kMaxQueueAnswerBytes;
  std::weak_ptr<int> alive = alive_;
  // The address and body are captured by value because OnQueueAnswer needs them again to schedule
  // the next attempt.
  client_->Send(std::move(request), [this, alive, url, body, attempt](Network::HttpResponse response) {
    if (alive.expired()) return;
    OnQueueAnswer(url, body, attempt, response.status, response.Completed(), response.body);
  });
}

// Sorts an answer into final or retryable. 400, 204 and the other 2xx codes end the exchange;
// everything else, including 404 and a transport failure (code 0), is retried. For example, a 503
// on attempt 1 waits three seconds and sends attempt 2, while a 503 on attempt 3 logs the error
// and stops.
void PlimoWaterfallSource::OnQueueAnswer(const std::string& url, const std::string& body,
                                         int attempt, int status, bool completed,
                                         const std::string& responseText) {
  try {
    // A transport failure counts as no response at all.
    const int code = completed ? status : 0;
    if (code == 400) {
      // The request body contains the advertising identifier, so it is masked before it reaches
      // the log.
      Log::Error("[plimo] Bad Request. No retry attempts will be made.\nRequest sent:" +
                 MaskIdentifier(body, idfa_) + "\nResponse received:" + responseText);
      return;
    }
    if (code >= 200 && code <= 299) {
      // Must be tested before the body is parsed: a 204 has no content, and reading it would be
      // logged as a failure instead of an ordinary "no adverts" answer.
      if (code == 204) {
        Log::Info(
            "[plimo] queue request was successful, but no content is available for this app.");
        return;
      }
      ProcessQueueResponseInBackground(responseText);
      return;
    }
    Log::WarningFormat(
        "[plimo] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. "
        "Waiting {3} seconds to retry.",
        attempt, kAttempts, code, static_cast<int>(kRetryWaitSeconds));
    if (attempt >= kAttempts) {
      Log::ErrorFormat("[plimo] Could not fetch queue data after {0} failed attempts.", kAttempts);
      return;
    }
    std::weak_ptr<int> alive = alive_;
    schedule_(kRetryWaitSeconds, [this, alive, url, body, attempt] {
      if (!alive.expired()) QueryForAdUnitsQueue(url, body, attempt + 1);
    });
  } catch (const std::exception& failure) {
    Log::ErrorFormat("[plimo] Exception during communication with server.\n{0}", failure.what());
  }
}

// Static and free of member access, which lets it run on the worker thread. It reports problems in
// the result instead of throwing: a document that is not an object leaves isObject false, and a
// parse or conversion exception fills failure.
PlimoWaterfallSource::QueueAnswer PlimoWaterfallSource::ReadQueueAnswer(
    const std::string& text, const std::string& bannerHost) {
  QueueAnswer answer;
  try {
    const Serialization::JsonValue document = Serialization::Json::Parse(text);
    if (!document.IsObject()) return answer;
    answer.isObject = true;
    QueueResponse response;
    Serialization::FromJsonValue(document, response);
    answer.appId = Text(response.appId);
    const QueueAdUnits units = response.queueAdUnits.value_or(QueueAdUnits{});
    // The unit's enum value is the index into both arrays, so it must stay below their size of 4.
    // A missing or empty list leaves the slot unset, which DeliverQueueAnswer reports as an empty
    // queue.
    auto read = [&](AdUnit unit, const auto& list, auto convert) {
      if (!list || list->empty()) return;
      auto& slot = answer.units[static_cast<std::size_t>(unit)];
      slot.emplace(convert(*list));
      if (slot->size() > kMaxEntriesPerUnit) {
        // Must be computed before the resize: a list of 130 entries records 30 dropped and keeps
        // the first 100.
        answer.dropped[static_cast<std::size_t>(unit)] = slot->size() - kMaxEntriesPerUnit;
        slot->resize(kMaxEntriesPerUnit);
      }
    };
    read(AdUnit::Banner, units.banners, [&](const auto& l) { return Convert(l, bannerHost); });
    read(AdUnit::EmbeddedSquare, units.embeddedSquares, [](const auto& l) { return Convert(l); });
    read(AdUnit::Interstitial, units.interstitials, [](const auto& l) { return ConvertPage(l); });
    read(AdUnit::Rewarded, units.rewarded, [](const auto& l) { return ConvertPage(l); });
  } catch (const std::exception& failure) {
    // Throws away units already converted, so a failure halfway never delivers part of an answer.
    answer = QueueAnswer{};
    answer.failure = failure.what();
  }
  return answer;
}

void PlimoWaterfallSource::DeliverQueueAnswer(QueueAnswer answer) {
  if (!answer.failure.empty()) {
    Log::ErrorFormat("[plimo] Exception during communication with server.\n{0}", answer.failure);
    return;
  }
  if (!answer.isObject) {
    Log::Warning("[plimo] Queue response was successful, but the response body is null!");
    return;
  }
  // A mismatch is only logged; the entries are still delivered.
  if (answer.appId != appId_) {
    Log::WarningFormat(
        "[plimo] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`",
        appId_, answer.appId);
  }
  // The flags are read at delivery, not when the query was sent, so a unit switched off in between
  // is skipped even if the server listed it.
  const auto nodePointer = configNode_ ? configNode_ : std::make_shared<PlimoConfigNode>();
  const PlimoConfigNode& node = *nodePointer;
  auto deliver = [&](AdUnit unit, const char* name, bool enabled) {
    if (!enabled) return;
    auto& entries = answer.units[static_cast<std::size_t>(unit)];
    if (!entries) {
      Log::Warning(std::string("[plimo] Response for ") + name +
                   " was successful, but the queue is empty!");
      return;
    }
    if (const std::size_t dropped = answer.dropped[static_cast<std::size_t>(unit)]) {
      Log::WarningFormat("[plimo] Response for {0} lists more than {1} entries; {2} left out.",
                         name, kMaxEntriesPerUnit, dropped);
    }
    // Looked up per unit, so a missing controller costs only that unit its data and the others are
    // still served.
    std::shared_ptr<IAdUnitController> controller =
        getAdController_ ? getAdController_(unit) : nullptr;
    if (!controller) {
      Log::Error("[plimo] Could not communicate with Ad Controller to set waterfalls data");
      return;
    }
    controller->SetWaterfallsData(std::move(*entries));
  };
  deliver(AdUnit::Banner, "banners", node.queryForBanners);
  deliver(AdUnit::EmbeddedSquare, "embedded squares", node.queryForEmbeddedSquare);
  deliver(AdUnit::Interstitial, "interstitials", node.queryForInterstitials);
  deliver(AdUnit::Rewarded, "rewarded", node.queryForRewarded);
}

std::string PlimoWaterfallSource::BannerHost() const {
  return configNode_ ? configNode_->EffectiveBannerHtmlContainer()
                     : PlimoConfigNode().EffectiveBannerHtmlContainer();
}

void PlimoWaterfallSource::ProcessQueueResponse(const std::string& text) {
  DeliverQueueAnswer(ReadQueueAnswer(text, BannerHost()));
}

// The banner host is read here, before the thread starts, because the worker must not touch
// configNode_. The worker carries the object pointer without dereferencing it; only the
// main-thread callback tests alive and then uses it.
void PlimoWaterfallSource::ProcessQueueResponseInBackground(std::string text) {
  std::weak_ptr<int> alive = alive_;
  // The worker holds its own copies only (the node may be patched meanwhile); the main thread
  // swaps the result in, if the source still exists then.
  std::thread([this, alive, bannerHost = BannerHost(), text = std::move(text)] {
    QueueAnswer answer = ReadQueueAnswer(text, bannerHost);
    DispatchToMainThread([this, alive, answer = std::move(answer)]() mutable {
      if (!alive.expired()) DeliverQueueAnswer(std::move(answer));
    });
  }).detach();
}

}  // namespace Talvane::CrossPromo::Plimo
