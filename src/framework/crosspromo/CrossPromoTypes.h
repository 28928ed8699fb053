#pragma once
// The value records that travel through cross-promotion: the ad units, a waterfall entry
// as the waterfall source hands it in, what the filter is asked, and what an advert on
// screen reports for impressions and clicks.
#include <map>
#include <string>

namespace Talvane::CrossPromo {

enum class AdUnit { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

// "EmbeddedSquare", "Banner", ...; the number for any other value.
std::string AdUnitName(AdUnit unit);
bool IsKnownAdUnit(AdUnit unit);

struct WaterfallEntry {
  std::string internalId;  // promoted app identifier, also its package name
  std::string targetPlacement;
  std::string hostAssetUrl;  // may be empty
  std::map<std::string, std::string> contentAssetsUrl;  // asset kind -> address; "video" is read
  std::string impressionUrl;
  std::string clickUrl;
  std::string displayName;
  std::string creationId;
  std::string mediaType;
};

struct AdFilterArgs {
  std::string bundleId;
  std::string numericId;
  std::string advertisingIdentifier;
  std::string idfv;
  std::string name;
};

struct DisplayedAdInfo {
  std::string placementIdentifier;
  std::string creationId;
  std::string promotedAppId;
  std::string promotedAppName;
  std::string clickTrackingUrl;
  std::string impressionTrackingUrl;
  std::string promotedMediaType;
};

}  // namespace Talvane::CrossPromo
