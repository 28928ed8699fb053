// The sound switch as a player hears it: the whole mix of a real course scene,
// rendered by a software sound device, is silent while "Sound" is off (the car's
// wind, engine and road loops included) and audible while it is on; every button
// press clicks, and the switch's own press clicks only when it turns sound on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "course_world.h"
#include "engine/audio/MixingBackend.h"
#include "engine/ui/Ui.h"
#include "game/cars/BaseCarController.h"
#include "game/constants/SoundSource.h"

namespace rampline::game::testing {
namespace {

using engine::audio::MixingBackend;

struct Listening {
  explicit Listening(int sound) {
    auto backend = std::make_unique<MixingBackend>();
    mix = backend.get();
    world = std::make_unique<CourseWorld>(std::map<std::string, int>{{"Sound", sound}}, 11,
                                          RAMPLINE_CONTENT_DIR, std::move(backend));
  }
  // Runs `frames` frames and returns the loudest sample heard meanwhile.
  double Listen(int frames) {
    double peak = -INFINITY;
    for (int i = 0; i < frames; ++i) {
      world->Frame();
      peak = std::max(peak, MixingBackend::PeakDbfs(mix->Render(CourseWorld::kFrame)));
    }
    return peak;
  }
  bool Press(const std::string& path) { return engine::ui::PressByPath(*world->engine, path); }

  MixingBackend* mix = nullptr;
  std::unique_ptr<CourseWorld> world;
};

// A run driven at speed: with the switch on the car is loud; off, not one sample
// of the mix is above zero, from the menu through the launch.
TEST(SoundSwitch, OffSilencesTheWholeMixOfARun) {
  for (int sound : {1, 0}) {
    Listening l(sound);
    GameControllerScript* gc = l.world->Load(0);
    ASSERT_NE(gc, nullptr);
    const double menu = l.Listen(30);
    gc->StartLevel();
    l.world->Hold(true);
    const double run = l.Listen(240);
    l.world->Hold(false);
    if (sound == 1) {
      EXPECT_GT(run, -30.0) << "the car is heard while driving";
    } else {
      EXPECT_EQ(menu, -INFINITY) << menu << " dBFS on the menu";
      EXPECT_EQ(run, -INFINITY) << run << " dBFS while driving";
      EXPECT_EQ(l.mix->playingVoices(), 0);
    }
  }
}

// The switch turned off on the menu while the ambient loop, the car's wind (the
// car settling on its wheels) and the settings button's click play, then on
// again: off is silent at once, every car loop at volume 0; on is heard again.
TEST(SoundSwitch, SwitchingOffAndOnMidSceneFollowsAtOnce) {
  Listening l(1);
  GameControllerScript* gc = l.world->Load(0);
  ASSERT_NE(gc, nullptr);
  ASSERT_GT(l.Listen(30), -60.0) << "the ambient loop plays on the menu";
  ASSERT_TRUE(l.Press("LevelUI/Menu/SettingsButton"));
  l.Listen(2);
  ASSERT_TRUE(l.Press("LevelUI/Settings/Sound"));
  EXPECT_EQ(l.world->engine->prefs().GetInt("Sound", 1), 0);
  EXPECT_EQ(l.Listen(30), -INFINITY);
  auto* car = l.world->engine->FindObjectOfType<BaseCarController>();
  ASSERT_NE(car, nullptr);
  for (SoundSource* s :
       {car->engineSource.get(), car->windClipSource.get(), car->asphaltSource.get()}) {
    if (s) {
      EXPECT_EQ(s->volume, 0.f) << s->clip;
    }
  }
  ASSERT_TRUE(l.Press("LevelUI/Settings/Sound"));
  EXPECT_GT(l.Listen(30), -60.0);
}

// Clicks heard on their own: a scene whose ambient loop is switched off by
// muting its source, so that only the button clip can reach the mix.
TEST(SoundSwitch, ButtonPressesClickOnlyWithSoundOn) {
  Listening l(1);
  GameControllerScript* gc = l.world->Load(0);
  ASSERT_NE(gc, nullptr);
  l.Listen(2);
  auto quietAmbient = [&] {
    if (SoundSource* s = gc->ambientSoundsSource.get()) s->volume = 0.f;
  };
  quietAmbient();
  EXPECT_EQ(l.Listen(2), -INFINITY) << "nothing else plays on the menu";
  ASSERT_TRUE(l.Press("LevelUI/Menu/SettingsButton"));
  quietAmbient();
  EXPECT_GT(l.Listen(6), -40.0) << "opening settings clicks";
  ASSERT_TRUE(l.Press("LevelUI/Settings/Sound"));  // off: no click
  EXPECT_EQ(l.Listen(30), -INFINITY);
  ASSERT_TRUE(l.Press("LevelUI/Settings/Vibration"));
  EXPECT_EQ(l.Listen(30), -INFINITY) << "no click with the switch off";
  ASSERT_TRUE(l.Press("LevelUI/Settings/Sound"));  // on: its own press clicks
  quietAmbient();
  EXPECT_GT(l.Listen(6), -40.0);
}

}  // namespace
}  // namespace rampline::game::testing
