/*
 * Holds the cross-promotion settings as plain structs whose member defaults apply when nothing is
 * configured. Each JsonFields tuple binds JSON names to members, and the root node nests the unit
 * structs. These derive from one common struct, so CrossPromoService can hand out any unit's
 * settings as AdUnitConfiguration.
 */
#pragma once
// The "CrossPromo" configuration node: which waterfall source to create, the per-unit
// settings and the download limit.
#include <string>
#include <string_view>
#include <tuple>

#include "framework/core/ConfigNode.h"

namespace Talvane::CrossPromo {

enum class EmbeddedSquareBehaviourOnClick { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

struct AdUnitConfiguration {
  // Used by the CrossPromoService calls that name no placement.
  std::string defaultPlacementIdentifier = "default";
  int adsDownloadedInAdvance = 1;

  static auto JsonFields() {
    using Serialization::Field;
    using C = AdUnitConfiguration;
    return std::make_tuple(Field("defaultPlacementIdentifier", &C::defaultPlacementIdentifier),
                           Field("adsDownloadedInAdvance", &C::adsDownloadedInAdvance));
  }
};

// Inherits JsonFields as it is; pointers to base members work on the derived struct too.
struct BannerAdUnitConfiguration : AdUnitConfiguration {};
struct InterstitialConfiguration : AdUnitConfiguration {};
struct RewardedConfiguration : AdUnitConfiguration {};

struct EmbeddedSquareAdUnitConfiguration : AdUnitConfiguration {
  // Set in the constructor because the member belongs to the base, whose default of 1 a derived
  // member initializer cannot change.
  EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
  EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;

  static auto JsonFields() {
    using Serialization::Field;
    using C = EmbeddedSquareAdUnitConfiguration;
    // This JsonFields hides the base one, so the base tuple is joined in; without it the square's
    // placement and prefetch depth would not be bound.
    return std::tuple_cat(AdUnitConfiguration::JsonFields(),
                          std::make_tuple(Field("behaviourOnClick", &C::behaviourOnClick)));
  }
};

class CrossPromoConfigNode : public JsonConfigNode<CrossPromoConfigNode> {
 public:
  static constexpr std::string_view ConfigKey = "CrossPromo";
  static constexpr const char* kDefaultIosSchemaTranslationUrl =
      "https://icons.tovik.example/Schemes/com.tovik.translation.csv";

  // While this is empty, OnInitialize fails unless an override names a source.
  std::string waterfallsSource;  // full type name; empty: none
  EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
  BannerAdUnitConfiguration bannerConfiguration;
  InterstitialConfiguration interstitialConfiguration;
  RewardedConfiguration rewardedConfiguration;
  std::string iosSchemaTranslationUrl = kDefaultIosSchemaTranslationUrl;  // never read here
  // Becomes the download manager's limit in OnInitialize; at zero or below no download would
  // start.
  int maximumConcurrentDownloads = 3;

  static auto JsonFields() {
    using Serialization::Field;
    using N = CrossPromoConfigNode;
    return std::make_tuple(Field("waterfallsSource", &N::waterfallsSource),
                           Field("embeddedSquareConfiguration", &N::embeddedSquareConfiguration),
                           Field("bannerConfiguration", &N::bannerConfiguration),
                           Field("interstitialConfiguration", &N::interstitialConfiguration),
                           Field("rewardedConfiguration", &N::rewardedConfiguration),
                           Field("iosSchemaTranslationUrl", &N::iosSchemaTranslationUrl),
                           Field("maximumConcurrentDownloads", &N::maximumConcurrentDownloads));
  }
};

}  // namespace Talvane::CrossPromo
