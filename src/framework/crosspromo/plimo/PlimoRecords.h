/*
 * Describes the JSON bodies exchanged with the promotion server: the queue query and its answer,
 * tracking events, and signature requests and answers. Each record offers a static JsonFields()
 * that pairs wire keys with member pointers, which is what the JSON code works from. Renaming a
 * member leaves the protocol alone, while changing a key string alters it. A queue answer nests as
 * QueueResponse, QueueAdUnits, lists of QueueResponseElement and finally one unit's asset
 * collection.
 */
#pragma once
// The promotion server's wire records, member for member as the server spells them. An
// absent string is written as JSON null (std::nullopt).
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/JsonRecord.h"
#include "framework/crosspromo/IWaterfallsSource.h"

namespace Talvane::CrossPromo::Plimo {

using OptionalString = std::optional<std::string>;

// Stands in for the advertising identifier until one is received, and again when consent is denied
// or the platform answers with an empty string.
inline constexpr const char* DefaultIdfa = "00000000-0000-0000-0000-000000000000";

// adUnits is a plain vector and so has no absent form; PlimoWaterfallSource stops before sending
// when the list would be empty.
struct QueuePayload {
  OptionalString idfa;
  OptionalString idfv;
  OptionalString appId;
  OptionalString regionCode;
  OptionalString deviceLanguage;
  std::vector<std::string> adUnits;

  static auto JsonFields() {
    using Serialization::Field;
    using R = QueuePayload;
    return std::make_tuple(Field("idfa", &R::idfa), Field("idfv", &R::idfv),
                           Field("app_id", &R::appId), Field("device_region", &R::regionCode),
                           Field("device_language", &R::deviceLanguage),
                           Field("ad_units", &R::adUnits));
  }
};

// The waterfall source takes ipadBannerUrl when the supported banner is wider than 700, and
// standardBannerUrl otherwise.
struct BannerAssetCollection {
  OptionalString standardBannerUrl;
  OptionalString ipadBannerUrl;
  static auto JsonFields() {
    using Serialization::Field;
    using R = BannerAssetCollection;
    return std::make_tuple(Field("standard", &R::standardBannerUrl),
                           Field("ipad", &R::ipadBannerUrl));
  }
};

struct EmbeddedSquareAssetCollection {
  OptionalString videoUrl;
  static auto JsonFields() {
    return std::make_tuple(
        Serialization::Field("video", &EmbeddedSquareAssetCollection::videoUrl));
  }
};

// ConvertPage turns htmlUrl into the entry's host asset and videoUrl into its content and creation
// id.
struct InterstitialAssetCollection {
  OptionalString htmlUrl;
  OptionalString videoUrl;
  static auto JsonFields() {
    using Serialization::Field;
    using R = InterstitialAssetCollection;
    return std::make_tuple(Field("html", &R::htmlUrl), Field("video", &R::videoUrl));
  }
};

// Inherits the members and JsonFields() alike. The field table holds pointers to base members,
// which also apply to this derived type, while the separate name keeps rewarded elements a type of
// their own.
struct RewardedAssetCollection : InterstitialAssetCollection {};

// The app and tracking fields are common to the four ad units; just the type of assets varies.
template <class Assets>
struct QueueResponseElement {
  OptionalString appId;
  OptionalString appName;
  OptionalString clickUrl;
  OptionalString impressionUrl;
  OptionalString mediaType;
  Assets assets;

  static auto JsonFields() {
    using Serialization::Field;
    using R = QueueResponseElement;
    return std::make_tuple(Field("app_id", &R::appId), Field("app_name", &R::appName),
                           Field("click_url", &R::clickUrl),
                           Field("impression_url", &R::impressionUrl),
                           Field("app_type", &R::mediaType), Field("assets", &R::assets));
  }
};

using BannerQueueResponseElement = QueueResponseElement<BannerAssetCollection>;
using EmbeddedSquareQueueResponseElement = QueueResponseElement<EmbeddedSquareAssetCollection>;
using InterstitialQueueResponseElement = QueueResponseElement<InterstitialAssetCollection>;
using RewardedQueueResponseElement = QueueResponseElement<RewardedAssetCollection>;

// A missing list and an empty one are both reported as an empty queue by ProcessQueueResponse.
// Embedded squares arrive under "video", the same name QueryServiceForAds uses to ask for them.
struct QueueAdUnits {
  std::optional<std::vector<BannerQueueResponseElement>> banners;
  std::optional<std::vector<InterstitialQueueResponseElement>> interstitials;
  std::optional<std::vector<RewardedQueueResponseElement>> rewarded;
  std::optional<std::vector<EmbeddedSquareQueueResponseElement>> embeddedSquares;

  static auto JsonFields() {
    using Serialization::Field;
    using R = QueueAdUnits;
    return std::make_tuple(Field("banner", &R::banners), Field("interstitial", &R::interstitials),
                           Field("rewarded", &R::rewarded), Field("video", &R::embeddedSquares));
  }
};

struct QueueResponse {
  OptionalString appId;
  std::optional<QueueAdUnits> queueAdUnits;

  static auto JsonFields() {
    using Serialization::Field;
    using R = QueueResponse;
    return std::make_tuple(Field("app", &R::appId), Field("ad_units", &R::queueAdUnits));
  }
};

// The identifiers are keyed "tracking_idfa" and "tracking_idfv" here but "idfa" and "idfv" in
// QueuePayload, so the two records cannot share a field table.
struct PayloadBase {
  OptionalString idfa;
  OptionalString idfv;
  OptionalString appId;

  static auto JsonFields() {
    using Serialization::Field;
    using R = PayloadBase;
    return std::make_tuple(Field("tracking_idfa", &R::idfa), Field("tracking_idfv", &R::idfv),
                           Field("app_id", &R::appId));
  }
};

struct EventPayload : PayloadBase {
  OptionalString eventType;
  OptionalString adUnitType;
  OptionalString promotedAppName;
  OptionalString promotedAppId;
  OptionalString promotedAppType;
  OptionalString clickTrackingUrl;
  OptionalString assetUrl;

  // This JsonFields() hides the inherited one, so the base fields are joined in explicitly;
  // without that the identifiers and app id would be missing from an event.
  static auto JsonFields() {
    using Serialization::Field;
    using R = EventPayload;
    return std::tuple_cat(
        PayloadBase::JsonFields(),
        std::make_tuple(Field("event_type", &R::eventType),
                        Field("placement_name", &R::adUnitType),
                        Field("promoted_app_name", &R::promotedAppName),
                        Field("promoted_app_id", &R::promotedAppId),
                        Field("promoted_app_type", &R::promotedAppType),
                        Field("url", &R::clickTrackingUrl), Field("asset", &R::assetUrl)));
  }
};

struct SignRequest {
  OptionalString promotedAppId;
  OptionalString promotingAppId;
  OptionalString adUnit;
  OptionalString apiVersion;
  // Not optional, so an unset value is written as 0 rather than null.
  std::uint16_t fidelityType = 0;

  static auto JsonFields() {
    using Serialization::Field;
    using R = SignRequest;
    return std::make_tuple(Field("promoted_app_id", &R::promotedAppId),
                           Field("source_app_id", &R::promotingAppId),
                           Field("ad_unit", &R::adUnit), Field("api_version", &R::apiVersion),
                           Field("fidelity_type", &R::fidelityType));
  }
};

// Serves both as the wire record and as the IAdSignature handed to callers. Its strings are not
// optional, so a default-constructed object reads as empty strings and zero numbers, which is what
// GetSkAdNetworkSignatureAsync delivers.
struct SignResponse : IAdSignature {
  std::string promotedAppId;
  std::string promotingAppId;
  std::string nonce;
  std::string signature;
  std::uint16_t campaignId = 0;
  std::int64_t timestamp = 0;

  std::string Signature() const override { return signature; }
  std::string Nonce() const override { return nonce; }
  std::int64_t Timestamp() const override { return timestamp; }
  std::uint16_t CampaignId() const override { return campaignId; }
  std::string PromotedAppId() const override { return promotedAppId; }
  std::string PromotingAppId() const override { return promotingAppId; }

  static auto JsonFields() {
    using Serialization::Field;
    using R = SignResponse;
    return std::make_tuple(Field("promoted_app", &R::promotedAppId),
                           Field("source_app", &R::promotingAppId), Field("nonce", &R::nonce),
                           Field("signature", &R::signature), Field("campaign_id", &R::campaignId),
                           Field("timestamp", &R::timestamp));
  }
};

// `serviceUrl` with its path replaced by `path` ("api/queue"); its query and fragment go.
std::string ServiceAddress(const std::string& serviceUrl, const std::string& path);

}  // namespace Talvane::CrossPromo::Plimo
