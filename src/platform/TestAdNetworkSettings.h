#pragma once
// How the in-process test ad network behaves: the "adNetwork" section of
// standins.json. Per format a load delay, a fill rate, placement capping, the
// advert's length, the revenue of one impression and a script of outcomes; the
// random fill is seeded, so the same settings give the same run.
//
//   "adNetwork": {
//     "seed": 7, "autoClose": true,
//     "interstitial": {"loadDelay": 1.5, "fillRate": 1.0, "duration": 5,
//                      "capping": {"DefaultInterstitial": 10}, "revenue": 0.004,
//                      "outcomes": ["loadFail", "complete", "cancel", "showFail"],
//                      "secondClose": false},
//     "rewarded": {"rewardTiming": "afterClose", "rewardDelay": 0.5, ...},
//     "banner": {"loadDelay": 0.5, "fillRate": 1.0, "clicks": [3.0]}
//   }
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rampline::platform {

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2 };
const char* ToString(AdFormat format);

// What happens at the next load or show of a format. A load consumes a leading
// LoadFail; a show consumes one of the others.
enum class AdOutcome { Complete, Cancel, LoadFail, ShowFail };
std::optional<AdOutcome> ParseAdOutcome(const std::string& text);
const char* ToString(AdOutcome outcome);

struct AdFormatSettings {
  double loadDelay = 1.0;  // real seconds from a load request to its answer
  double fillRate = 1.0;   // chance that a load fills, 0 to 1
  double duration = 5.0;   // the advert's countdown in real seconds
  double cancelAfter = -1; // a scripted cancel closes after this long (< 0: half the duration)
  double revenue = 0.002;  // US dollars per impression
  std::map<std::string, int> capping;  // placement -> shows allowed this session
  std::vector<AdOutcome> outcomes;     // consumed in order; afterwards every show completes
  bool secondClose = false;            // the network reports every close twice
  // Rewarded only: the reward arrives as the countdown ends (before the close), or
  // rewardDelay seconds after the close.
  bool rewardAfterClose = false;
  double rewardDelay = 0.5;
  std::string rewardName = "coins";
  std::vector<double> clicks;  // banner: seconds after it appears at which it is clicked
};

struct TestAdNetworkSettings {
  uint64_t seed = 1;
  // Whether an advert on screen closes by itself at the end of its countdown
  // (headless runs); in a window the player presses its close button.
  bool autoClose = true;
  AdFormatSettings interstitial;
  AdFormatSettings rewarded;
  AdFormatSettings banner;

  const AdFormatSettings& For(AdFormat format) const;
  AdFormatSettings& For(AdFormat format);

  // Reads the section over the defaults. Unknown keys are ignored; a value of the
  // wrong type or out of range keeps its default with one warning line naming it.
  static TestAdNetworkSettings FromJson(const nlohmann::json& section);
  TestAdNetworkSettings() { banner.loadDelay = 0.5; }
};

}  // namespace rampline::platform
