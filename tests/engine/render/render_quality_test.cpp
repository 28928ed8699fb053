// The quality governor: from measured frame times to the level the next frames are
// drawn at, on machines that keep up, fall behind, recover, or show their frames at the
// display's pace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace rampline::engine::render {
namespace {

constexpr double kBudget = 1.0 / 60.0;
constexpr int kWindow = QualityGovernor::kWindow;

// Runs `windows` windows of frames whose time depends on the level being drawn; the
// level after each window.
std::vector<std::size_t> RunWindows(QualityGovernor& governor, int windows,
                                    const std::function<double(std::size_t)>& frameTime) {
  std::vector<std::size_t> after;
  for (int w = 0; w < windows; ++w) {
    for (int i = 0; i < kWindow; ++i) governor.Update(frameTime(governor.level()));
    after.push_back(governor.level());
  }
  return after;
}

TEST(QualityGovernor, FollowsTheFrameBudget) {
  struct Case {
    const char* name;
    std::function<double(std::size_t)> frameTime;
    std::vector<std::size_t> levels;  // after each window
  };
  const std::vector<Case> cases = {
      {"keeps up", [](std::size_t) { return 0.010; }, {0, 0, 0, 0, 0}},
      {"exactly at the display's pace", [](std::size_t) { return kBudget; }, {0, 0, 0, 0}},
      {"far behind at every level", [](std::size_t) { return 0.040; }, {1, 2, 3, 3, 3}},
      // Each level a quarter cheaper: full quality 24 ms, level 2 fits at 13.5 ms,
      // level 1 (18 ms) is over the budget and is tried again only after longer waits.
      {"settles at the level that fits",
       [](std::size_t level) { return 0.024 * (1.0 - 0.25 * static_cast<double>(level)); },
       {1, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    QualityGovernor governor(kBudget);
    EXPECT_EQ(RunWindows(governor, static_cast<int>(c.levels.size()), c.frameTime), c.levels)
        << c.name;
  }
}

TEST(QualityGovernor, ComesBackAsSoonAsThereIsHeadroom) {
  QualityGovernor governor(kBudget);
  RunWindows(governor, 3, [](std::size_t) { return 0.040; });
  ASSERT_EQ(governor.level(), 3u);
  // The machine is free again: one level up per window, back to the full picture.
  EXPECT_EQ(RunWindows(governor, 4, [](std::size_t) { return 0.006; }),
            (std::vector<std::size_t>{2, 1, 0, 0}));
  // Under vertical sync the frames show the budget exactly, never headroom: the level
  // above is tried after a few windows that kept up.
  RunWindows(governor, 1, [](std::size_t) { return 0.040; });
  ASSERT_EQ(governor.level(), 1u);
  const auto levels =
      RunWindows(governor, QualityGovernor::kFirstTryAfter, [](std::size_t) { return kBudget; });
  EXPECT_EQ(levels.back(), 0u);
}

TEST(QualityGovernor, OneSlowFrameOrAStallChangesNothing) {
  QualityGovernor governor(kBudget);
  for (int i = 0; i < 10 * kWindow; ++i) {
    const double t = i == 5 ? 0.050 : i % 97 == 0 ? 2.0 : 0.012;  // a hiccup, loading stalls
    governor.Update(t);
  }
  EXPECT_EQ(governor.level(), 0u);
}

}  // namespace
}  // namespace rampline::engine::render
