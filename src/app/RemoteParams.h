/*
 * Holds compile-time strings in two structs, keys and values, that are used without an instance.
 * AppService passes a key with a fallback value and compares the answer with TRUE_VALUE, and the
 * state dump lists the same keys with their fallbacks.
 */
#pragma once
// Names of the remote parameters the application service and its SDK wrapper read,
// and the values they are compared with. The game reaches them as
// Constants::RemoteParamKeys and Constants::RemoteParamValues.
namespace rampline::app {

// Each text equals its constant's name and is what the remote config is asked for; a changed text
// would no longer find the published value, and the fallback would apply.
struct RemoteParamKeys {
  static constexpr const char* INTERSTITIALS_ACTIVE = "INTERSTITIALS_ACTIVE";
  static constexpr const char* INTERSTITIAL_AD_TIME_INTERVAL = "INTERSTITIAL_AD_TIME_INTERVAL";
  static constexpr const char* INTERSTITIAL_AD_FREQUENCY_INTERVAL =
      "INTERSTITIAL_AD_FREQUENCY_INTERVAL";
  static constexpr const char* INTERSTITIAL_AD_INTERVAL_DEPENDENCY =
      "INTERSTITIAL_AD_INTERVAL_DEPENDENCY";
  static constexpr const char* INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT =
      "INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT";
  static constexpr const char* RV_RESET_INT_QUEUE = "RV_RESET_INT_QUEUE";
  static constexpr const char* BANNERS_ACTIVE = "BANNERS_ACTIVE";
  static constexpr const char* VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE =
      "VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE";
  static constexpr const char* CROSS_PROMO_ACTIVE = "CROSS_PROMO_ACTIVE";
  static constexpr const char* REVIEW_MODE = "REVIEW_MODE";
  static constexpr const char* RATE_US_POPUP_ENABLED = "RATE_US_POPUP_ENABLED";
  static constexpr const char* RATE_US_POPUP_FIRST_SHOW_LEVEL = "RATE_US_POPUP_FIRST_SHOW_LEVEL";
  static constexpr const char* RATE_US_POPUP_TIME_INTERVAL = "RATE_US_POPUP_TIME_INTERVAL";
  static constexpr const char* RATE_US_POPUP_VERSION = "RATE_US_POPUP_VERSION";
  static constexpr const char* SCENE_ORDER = "SCENE_ORDER";
  static constexpr const char* MANUAL_BOOST_ENABLED = "MANUAL_BOOST_ENABLED";
  static constexpr const char* FIRST_LAUNCH_UPGRADE_BUTTONS = "FIRST_LAUNCH_UPGRADE_BUTTONS";
  static constexpr const char* STEERING_ENABLED = "STEERING_ENABLED";
};

struct RemoteParamValues {
  // AppService compares with this ignoring case, so a remote "true" matches.
  static constexpr const char* TRUE_VALUE = "TRUE";
  static constexpr const char* FALSE_VALUE = "FALSE";
  // Lower case, unlike TRUE and FALSE; the state dump gives this as the interval dependency's
  // fallback.
  static constexpr const char* AND = "and";
  static constexpr const char* OR = "or";
  // The state dump's fallback for RATE_US_POPUP_VERSION.
  static constexpr const char* SAFE = "safe";
  static constexpr const char* RISKY = "risky";
};

}  // namespace rampline::app
