/*
 * Checks the exact names, parameters and order of the analytics events that TovikEventManager
 * sends. A recorder hands the manager a callback that flattens each event into one line of text.
 * Every table row runs its calls on a new recorder and compares the whole list, so an unexpected
 * extra event fails the row just as a missing one does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TovikEventManager.h"

namespace rampline::app {
namespace {

// Each sent event as "name" or "name{key=value,...}", in order.
struct SentEvents {
  std::vector<std::string> lines;
  TovikEventManager Manager() {
    // The callback keeps a pointer to this recorder, so the recorder must stay in place and
    // outlive the manager.
    return TovikEventManager([this](const std::string& name, const EventParams* params) {
      std::string line = name;
      // A null list gives the bare name, while an empty list would give "name{}", so the two stay
      // distinguishable.
      if (params) {
        line += '{';
        for (std::size_t i = 0; i < params->size(); ++i) {
          if (i) line += ',';
          line += (*params)[i].first + '=' + (*params)[i].second;
        }
        line += '}';
      }
      lines.push_back(line);
    });
  }
};

TEST(TovikEventManager, GameEventsWithTheirTextParametersAndInclusiveLimits) {
  struct Case {
    const char* what;
    void (*send)(TovikEventManager&);
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"level start then its per-stage event",
       [](TovikEventManager& m) { m.LevelStart(2, 5, 3); m.LevelNStart(2, 5); },
       {"level_start{stage_id=2,level_id=5,attempt=3}", "stage_2_level_5_start"}},
      {"a lost level at the last stage with per-stage events",
       [](TovikEventManager& m) { m.LevelEnd(9, 14, 1, 4, false); m.LevelNEnd(9, 14); },
       {"level_end{stage_id=9,level_id=14,attempt=1,busses=4,result=lost}",
        "stage_9_level_14_end"}},
      {"from stage 10 and level 15 only the general events",
       [](TovikEventManager& m) {
         // Stage 10 and level 15 are each enough to silence the per-stage events, while the row
         // before still sends them for stage 9 and level 14. Both limits are therefore inclusive.
         m.LevelStart(10, 0, 1); m.LevelNStart(10, 0); m.LevelNStart(0, 15);
         m.LevelEnd(10, 0, 1, 0, true); m.LevelNEnd(10, 0);
       },
       {"level_start{stage_id=10,level_id=0,attempt=1}",
        "level_end{stage_id=10,level_id=0,attempt=1,busses=0,result=win}"}},
      {"next stage names the stage twice",
       [](TovikEventManager& m) { m.NextStage(3); },
       {"next_stage{stage_id=3}", "next_stage_3"}},
      {"upgrade cost is text",
       [](TovikEventManager& m) { m.Upgrade("4", "7", "TiresLevel", 525); },
       {"upgrade{stage_id=4,level_id=7,upgrade_name=TiresLevel,upgrade_currency=coins,"
        "upgrade_cost=525}"}},
      {"unlock events stop after stage 19",
       [](TovikEventManager& m) { m.StageUnlocked(19); m.StageNUnlocked(19); m.StageNUnlocked(20); },
       {"stage_unlocked{stage_id=19}", "stage_19_unlocked"}},
      {"offered events; negatives as text; 64-bit money",
       [](TovikEventManager& m) {
         // Negative numbers go out unchanged, even inside an event name. The amount 5000000000
         // does not fit in 32 bits, so a narrower type on the way would change the text.
         m.VideoForRewardMultiply(-2); m.VideoForUpgrade(3, "PowerLevel");
         m.UpgradeN(1, 2, 5000000000LL); m.UpgradeNByRewardAd(-1);
       },
       {"video_for_reward_multiply{max_level_id=-2}",
        "video_for_upgrade{max_level_id=3,upgrade_name=PowerLevel}",
        "upgrade_1{tier=2,money_left=5000000000}", "upgrade_-1_by_reward_ad"}},
  };
  for (const Case& c : cases) {
    SentEvents sent;
    // Declared after the recorder, so it is destroyed first.
    TovikEventManager manager = sent.Manager();
    c.send(manager);
    EXPECT_EQ(sent.lines, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace rampline::app
