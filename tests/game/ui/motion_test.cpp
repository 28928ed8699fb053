// Decorative motion over frames of the fake clock: what runs on game time and
// stops behind a paused game, what keeps going on real time, and the neon signs'
// switching patterns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Canvas.h"
#include "game/ui/BlinkScript.h"
#include "game/ui/motion/ArrowScript.h"
#include "game/ui/motion/CCNeonFlash.h"
#include "game/ui/motion/PulsingScript.h"
#include "game/ui/motion/Rotators.h"
#include "game/ui/motion/ScalingScript.h"
#include "game/ui/motion/SpriteBlink.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

// Fixture for the tests below: each one describes its objects as JSON, Load turns them into a
// scene and runs one frame, and the test then steps the clock frame by frame and reads the
// components' state. Load's own frame counts, so expected values include one step of motion before
// the test's first Frame call.
class MotionTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::render::RegisterRenderTypes();
    MakeEngine();
    // Subscribing after MakeEngine keeps that first engine's start-up warnings out of the list.
    logToken2 = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
    });
  }
  void TearDown() override {
    // The callback holds a pointer to this fixture, so it has to be dropped while the fixture
    // still exists.
    engine::EngineLog::Unsubscribe(logToken2);
    UiTest::TearDown();
  }
  // A scene of the given objects, through its first frame.
  void Load(Json objects) {
    Write("scenes/Motion.json", Json{{"objects", std::move(objects)}});
    // A failed ASSERT here returns from Load only; the calling test carries on and would then look
    // up objects in a scene that did not load.
    ASSERT_TRUE(engine->LoadSceneNow("Motion"));
    Frame();
  }
  // Gives null both for a missing object and for an object without the component, whereas
  // TransformOf dereferences its result unchecked and needs a name that exists.
  template <class T>
  T* Get(const std::string& name) {
    engine::SceneObject* o = engine->FindObject(name, true);
    return o ? o->GetComponent<T>() : nullptr;
  }
  engine::Transform& TransformOf(const std::string& name) {
    return engine->FindObject(name, true)->transform();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::vector<std::string> warnings;
  int logToken2 = 0;
};

// Builds a root object with exactly one component, which suits scripts that need nothing but their
// transform.
Json With(const std::string& name, Json component) {
  return {{"name", name}, {"components", Json::array({std::move(component)})}};
}

TEST_F(MotionTest, BlinkStaysInvisibleUntilStartedThenBlinksOnceWhileSpinning) {
  Load(Json::array({With("Blink", {{"type", "BlinkScript"}, {"maxSize", 1.0}, {"speed", 2.0}})}));
  auto* blink = Get<BlinkScript>("Blink");
  engine::Transform& t = TransformOf("Blink");
  // A second of waiting without StartBlink: the scale has to stay at zero, so the blink cannot
  // start by itself.
  Frames(60);
  EXPECT_EQ(t.localScale(), engine::Vec3(0.f));
  blink->StartBlink();
  float peak = 0.f;
  int frames = 0, atFull = 0;
  // The script clears its own flag when the blink is over; the 600-frame limit keeps the test from
  // hanging if it never does.
  while (blink->blink && frames < 600) {
    Frame();
    ++frames;
    peak = std::max(peak, t.localScale().x);
    atFull += t.localScale().x == 1.f;
  }
  // Up at 2 per second to exactly 1, then down to exactly 0: one second, once.
  EXPECT_EQ(peak, 1.f);
  // A single frame at exactly 1 shows that the size is clamped at the top and turns at once,
  // neither skipping the maximum nor resting on it.
  EXPECT_EQ(atFull, 1);
  // At speed 2 a frame moves the scale by 2/60, so 30 frames go up and 30 come down; the tolerance
  // covers the frames at the turn and the end.
  EXPECT_NEAR(frames, 60, 2);
  EXPECT_EQ(t.localScale(), engine::Vec3(0.f));
  // Another half second at zero shows that the blink does not repeat.
  Frames(30);
  EXPECT_EQ(t.localScale(), engine::Vec3(0.f));
}

TEST_F(MotionTest, PulseRunsOnRealTimeWhileGameTimeEffectsStop) {
  Load(Json::array({
      With("Pulse", {{"type", "PulsingScript"}}),
      With("Blink", {{"type", "BlinkScript"}}),
      With("Sprite", {{"type", "SpriteBlink"}}),
      With("Spin", {{"type", "UIRotateObject"}}),
      With("RealSpin", {{"type", "RotateUIElement"}}),
  }));
  Get<BlinkScript>("Blink")->StartBlink();
  Frame();
  engine->time().SetTimeScale(0.f);  // behind the main menu
  // These are taken after the pause is set, so the exact comparisons further down fail on the
  // smallest movement in game time.
  const engine::Vec3 blink = TransformOf("Blink").localScale();
  const engine::Vec3 sprite = TransformOf("Sprite").localScale();
  const engine::Quat spin = TransformOf("Spin").localRotation();
  const float start = Get<PulsingScript>("Pulse")->_currentMult;
  // 1 → 1.2 at 0.25 per second takes 0.8 s; back down another 0.8 s.
  Frames(48);
  // Two frames before the pause may already have raised the multiplier by 2 × 0.25 / 60, about
  // 0.008. Adding 0.2 would then pass the top, hence the cap at 1.2, and the same amount may
  // already have been lost on the way down, which the 0.01 tolerance absorbs.
  EXPECT_NEAR(Get<PulsingScript>("Pulse")->_currentMult, std::min(1.2f, start + 0.2f), 0.01f);
  Frames(48);
  EXPECT_NEAR(Get<PulsingScript>("Pulse")->_currentMult, 1.f, 0.01f);
  // The multiplier is only a number in the script; this checks that it reaches the transform.
  EXPECT_NEAR(TransformOf("Pulse").localScale().y, Get<PulsingScript>("Pulse")->_currentMult,
              1e-6f);
  EXPECT_EQ(TransformOf("Blink").localScale(), blink);
  EXPECT_EQ(TransformOf("Sprite").localScale(), sprite);
  EXPECT_EQ(TransformOf("Spin").localRotation(), spin);
  // 30 degrees a second of real time: 1.6 s turn it by 48, after the two frames before the pause.
  EXPECT_NEAR(TransformOf("RealSpin").localEulerAngles().z, 48.f + 2 * 30.f / 60.f, 0.05f);
}

TEST_F(MotionTest, SpriteBlinkStartsPartWayAndOvershootsByAStepAtMost) {
  Load(Json::array({With("Up", {{"type", "SpriteBlink"}}),
                    With("Down", {{"type", "SpriteBlink"}, {"startDirection", "Decrease"}})}));
  // At start 0.4 × 0.5, then a frame's step in the start direction.
  const float step = 0.4f / 60.f;
  // One step is about 0.0067, so after Load's frame Up stands near 0.2067 and Down near 0.1933.
  EXPECT_NEAR(TransformOf("Up").localScale().x, 0.2f + step, 1e-5f);
  EXPECT_NEAR(TransformOf("Down").localScale().x, 0.2f - step, 1e-5f);
  float high = 0.f, low = 1.f;
  // Crossing the full range of 0.4 takes 60 frames, so 300 frames reach both bounds more than
  // once.
  for (int i = 0; i < 300; ++i) {
    Frame();
    high = std::max(high, TransformOf("Up").localScale().x);
    low = std::min(low, TransformOf("Up").localScale().x);
  }
  // The direction changes only after the bound has been passed, so the peak lies above 0.4 rather
  // than on it. Two steps are allowed where one is expected, which leaves room for rounding.
  EXPECT_GT(high, 0.4f);
  EXPECT_LE(high, 0.4f + 2 * step);
  EXPECT_LE(low, 0.f);
  EXPECT_GE(low, -2 * step);
}

// The sign has two material slots, and the default matId of 1 picks the second, whose authored
// emission #102030 is 16, 32, 48 out of 255. A larger matId names a slot that does not exist.
Json NeonSign(const std::string& name, bool active, const char* mode, int matId = 1) {
  return {{"name", name},
          {"components",
           Json::array({{{"type", "MeshFilter"}, {"primitive", "Box"}},
                        {{"type", "MeshRenderer"},
                         {"materials",
                          Json::array({Json{{"color", "#202020"}},
                                       Json{{"color", "#FF00FF"}, {"emissionColor", "#102030"}}})}},
                        {{"type", "CCNeonFlash"},
                         {"IsActive", active},
                         {"MaxBright", "#FF80C0"},
                         {"SwitchModes", mode},
                         {"MatId", matId}}})}};
}

// Reads slot 1, the one NeonSign lights by default; at() throws if the renderer has fewer than two
// materials.
engine::Color Emission(engine::Engine& e, const std::string& name) {
  auto* r = e.FindObject(name, true)->GetComponent<engine::render::MeshRenderer>();
  return r->materials.at(1)->emissionColor;
}

TEST_F(MotionTest, NeonSwitchesInEachModeAndNeverWhenInactive) {
  Load(Json::array({NeonSign("Simple", true, "simple"), NeonSign("Multi", true, "multi"),
                    NeonSign("Broken", true, "broken"), NeonSign("Off", false, "simple")}));
  // MaxBright #FF80C0 as fractions of 255. The half colour below halves the alpha as well, while
  // black keeps an alpha of 1, and the comparisons are exact, so these alphas matter.
  const engine::Color full{1.f, 128.f / 255.f, 192.f / 255.f, 1.f};
  const engine::Color half{0.5f, 64.f / 255.f, 96.f / 255.f, 0.5f};
  const engine::Color black{0.f, 0.f, 0.f, 1.f};
  auto* simple = Get<CCNeonFlash>("Simple");
  auto* multi = Get<CCNeonFlash>("Multi");
  auto* broken = Get<CCNeonFlash>("Broken");
  // Each sign waits its own scattered delay, then switches every SwitchTime.
  for (auto* sign : {simple, multi, broken}) {
    EXPECT_GE(sign->firstSwitchDelay(), CCNeonFlash::kFirstSwitchMin);
    EXPECT_LE(sign->firstSwitchDelay(), CCNeonFlash::kFirstSwitchMax);
  }
  // An inactive sign draws no delay at all, which shows as a negative value.
  EXPECT_LT(Get<CCNeonFlash>("Off")->firstSwitchDelay(), 0.f);
  const engine::Color authored = Emission(*engine, "Simple");
  int steps = 0;
  // Counts frames until the colour first changes, giving up after two seconds. The switch can only
  // land on a whole frame and Load has already used one, hence the tolerance of one and a half
  // frames below.
  while (Emission(*engine, "Simple") == authored && steps < 120) {
    Frame();
    ++steps;
  }
  EXPECT_NEAR(steps / 60.f, simple->firstSwitchDelay(), 1.5f / 60.f);
  EXPECT_EQ(Emission(*engine, "Simple"), full);
  Frames(6);  // 0.1 s later: the next beat
  EXPECT_EQ(Emission(*engine, "Simple"), black);
  Frames(120);
  EXPECT_EQ(Emission(*engine, "Off"),
            (engine::Color{16.f / 255.f, 32.f / 255.f, 48.f / 255.f, 1.f}));

  // The patterns themselves, switch by switch.
  simple->mode = 0;
  // From here ColorSwitch is called directly with no frames between, so the timed switching cannot
  // slip in a step of its own.
  std::vector<engine::Color> seen;
  for (int i = 0; i < 4; ++i) {
    simple->ColorSwitch();
    seen.push_back(Emission(*engine, "Simple"));
  }
  EXPECT_EQ(seen, (std::vector<engine::Color>{full, black, full, black}));
  // The timed switches have already moved the pattern on, so it is set back to its start before
  // being counted.
  multi->mode = 0;
  seen.clear();
  for (int i = 0; i < 6; ++i) {
    multi->ColorSwitch();
    seen.push_back(Emission(*engine, "Multi"));
  }
  EXPECT_EQ(seen, (std::vector<engine::Color>{half, full, black, half, full, black}));
  // Broken: ten flickering switches as multi, ten dim, thirty-one bright, then again.
  broken->mode = 0;
  // Broken mode also keeps its place in the long cycle in count; both have to be zero for index i
  // below to match the phase.
  broken->count = 0;
  int flicker = 0, dim = 0, bright = 0;
  for (int i = 0; i < CCNeonFlash::kBrokenCycle; ++i) {
    broken->ColorSwitch();
    const engine::Color c = Emission(*engine, "Broken");
    // The flicker repeats half, full, black: i = 0 is half, 1 full, 2 black, and i = 9 is half
    // again, just before the dim stretch.
    if (i <= 9) flicker += c == (i % 3 == 0 ? half : i % 3 == 1 ? full : black);
    if (i >= 10 && i <= 19) dim += c == half;
    if (i >= 20) bright += c == full;
  }
  EXPECT_EQ(flicker, 10);
  EXPECT_EQ(dim, 10);
  EXPECT_EQ(bright, 31);
  // The last switch of the cycle wraps the counter, so the next one starts the flicker again.
  EXPECT_EQ(broken->count, 0);
}

TEST_F(MotionTest, NeonWithoutItsMaterialSlotStaysDarkAndSaysWhich) {
  // The tube asks for slot 5 of two materials, and sits under a parent so that the warning can be
  // checked for the full path, not just the object's name.
  Load(Json::array(
      {{{"name", "Sign"}, {"children", Json::array({NeonSign("Tube", true, "simple", 5)})}}}));
  auto* r = engine->FindObject("Tube", true)->GetComponent<engine::render::MeshRenderer>();
  Frames(120);
  // The missing slot is not filled in by growing the list, and the existing material keeps its
  // authored glow.
  EXPECT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[1]->emissionColor,
            (engine::Color{16.f / 255.f, 32.f / 255.f, 48.f / 255.f, 1.f}));
  int lines = 0;
  for (const auto& w : warnings) lines += w.find("Sign/Tube") != std::string::npos;
  // One warning over two seconds: the sign reports the problem once, not at every beat.
  EXPECT_EQ(lines, 1);
}

TEST_F(MotionTest, CanvasMatchesWidthOnlyOnScreensNarrowerThan40To71AndFollowsResizes) {
  struct Case {
    int width, height;
    float match;
  };
  // 40/71 is about 0.5634. 1080/1920 is 0.5625, just narrower, so width counts; 1080/1800 is 0.6
  // and 1280/720 about 1.78, so height does.
  for (const Case& c : {Case{1080, 1920, 0.f}, Case{1080, 1800, 1.f}, Case{1280, 720, 1.f}}) {
    SCOPED_TRACE(c.height);
    MakeEngine();
    // The screen size is set before loading, so the script already sees it in the scene's first
    // frame.
    engine->screen().width = c.width;
    engine->screen().height = c.height;
    // The scaler is authored at 0.5, which is neither expected result, so a pass means the script
    // wrote the value.
    Load(Json::array(
        {{{"name", "Canvas"},
          {"components", Json::array({{{"type", "Canvas"}},
                                      {{"type", "CanvasScaler"}, {"matchWidthOrHeight", 0.5}},
                                      {{"type", "ScalingScript"}}})}}}));
    EXPECT_EQ(Get<engine::ui::CanvasScaler>("Canvas")->matchWidthOrHeight, c.match);
  }
  // A window turned from portrait to landscape (resized, or F11) scales by height from then on.
  MakeEngine();
  engine->screen().width = 540;
  engine->screen().height = 960;
  Load(Json::array({{{"name", "Canvas"},
                     {"components", Json::array({{{"type", "Canvas"}},
                                                 {{"type", "CanvasScaler"}},
                                                 {{"type", "ScalingScript"}}})}}}));
  EXPECT_EQ(Get<engine::ui::CanvasScaler>("Canvas")->matchWidthOrHeight, 0.f);
  engine->screen().width = 1280;
  engine->screen().height = 720;
  Frame();
  EXPECT_EQ(Get<engine::ui::CanvasScaler>("Canvas")->matchWidthOrHeight, 1.f);
}

TEST_F(MotionTest, ArrowBobsThreeQuartersUpAndDownEveryTwoSecondsWhileSpinning) {
  Load(Json::array({With("Arrow", {{"type", "ArrowScript"}})}));
  engine::Transform& t = TransformOf("Arrow");
  // The arrow climbs 1.5 units a second, 0.025 a frame; taking that first step off gives the
  // height it swings around.
  const float y0 = t.position().y - 1.5f / 60.f;  // the first frame already moved it
  float high = -10.f, low = 10.f;
  std::vector<int> peaks;
  float previous = 0.f, rising = true;
  for (int i = 1; i <= 300; ++i) {
    Frame();
    const float y = t.position().y - y0;
    high = std::max(high, y);
    low = std::min(low, y);
    // A peak is noted on the first falling frame, one frame after the top. The delay is the same
    // for each peak and cancels out in their distance.
    if (rising && y < previous) peaks.push_back(i);
    rising = y >= previous;
    previous = y;
  }
  // Turning at the bounds compares sums of steps, so a bound may be passed by a step.
  EXPECT_NEAR(high, 0.75f, 0.03f);
  EXPECT_NEAR(low, -0.75f, 0.03f);
  // Must stop the test here, because the next check indexes the second peak. Five seconds of
  // frames at two seconds a swing give room for it.
  ASSERT_GE(peaks.size(), 2u);
  // Two seconds, plus at most a step's frame at each of the two bounds.
  EXPECT_NEAR(peaks[1] - peaks[0], 122, 2);
  // Half a turn a second: 301 frames of 180°/s are 903°, 183° past two whole turns.
  const float z = std::fmod(t.localEulerAngles().z + 360.f, 360.f);
  // The angle may be reported as negative, and adding 360 before the remainder brings it into
  // range: -177 becomes 183.
  EXPECT_NEAR(z, 183.f, 0.5f);
}

}  // namespace
}  // namespace rampline::game::uitest
