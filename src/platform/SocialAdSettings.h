#pragma once
// The social network's advert-SDK settings class ("com.facebook.ads.AdSettings"):
// the one static call the mediation provider makes, the data-processing options.
// The stand-in keeps the last call so that automation and tests can see it.
#include <string>
#include <vector>

namespace rampline::platform {

struct DataProcessingOptions {
  std::vector<std::string> options;
  int country = 0;
  int state = 0;
};

struct SocialAdSettings {
  static constexpr const char* kClassName = "com.facebook.ads.AdSettings";
  static void setDataProcessingOptions(const std::vector<std::string>& options, int country, int state);
  // How many calls were made, and the last one.
  static int CallCount();
  static DataProcessingOptions LastCall();
  static void Reset();
};

}  // namespace rampline::platform
