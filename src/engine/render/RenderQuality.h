#pragma once
// What the renderer may give up when a frame does not fit its budget, as phone games
// do on a busy device: first the shadow filtering (one filtered look-up instead of
// four), then the 3D picture's resolution (the UI stays sharp). Level 0 is the full
// picture and the default; QualityGovernor moves between levels from measured frame
// times, back up as soon as there is headroom.
#include <array>
#include <cstddef>

namespace rampline::engine::render {

struct RenderQuality {
  float resolutionScale = 1.f;  // of the 3D picture's width and height
  bool singleShadowLookup = false;
};

inline constexpr std::array<RenderQuality, 4> kQualityLevels = {{
    {1.f, false},   // full
    {1.f, true},    // shadows with one look-up
    {0.75f, true},  // and the 3D picture at three quarters
    {0.5f, true},   // and at half
}};

// Picks the level from the frame times it is given, one window of frames at a time so
// that one slow frame changes nothing. A window averaging over the budget moves one
// level down; one well under it moves one up. A window shown at the display's pace
// (vertical sync pads every frame to the budget) cannot show headroom, so after some
// windows that kept up the next level up is tried; if it falls behind at once, the
// wait before the next try doubles.
class QualityGovernor {
 public:
  explicit QualityGovernor(double budgetSeconds = 1.0 / 60.0) : budget_(budgetSeconds) {}

  // One frame's time; returns the level to draw the next frame at.
  std::size_t Update(double frameSeconds);
  std::size_t level() const { return level_; }
  void Reset(std::size_t level = 0);

  static constexpr int kWindow = 30;          // frames averaged before a change
  static constexpr double kDownAbove = 1.05;  // of the budget
  static constexpr double kUpBelow = 0.6;     // of the budget
  static constexpr int kFirstTryAfter = 4;    // windows that kept up
  static constexpr int kLongestTryAfter = 64;
  static constexpr double kStallSeconds = 0.25;  // a longer frame is not counted

 private:
  double budget_;
  std::size_t level_ = 0;
  double sum_ = 0.0;
  int frames_ = 0;
  int windowsAtLevel_ = 0;
  int tryAfter_ = kFirstTryAfter;
  bool tried_ = false;  // the level was reached by a try
};

}  // namespace rampline::engine::render
