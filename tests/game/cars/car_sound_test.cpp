// The shared car sounds: looping sources made at creation, the engine's pitch
// and volume reaching the source it plays through, engine and road fading after
// the launch, crash sounds with their loudness and timeout, and silence with the
// "Sound" preference off.
#include <gtest/gtest.h>

#include <cmath>

#include "car_test_support.h"
#include "engine/audio/AudioSource.h"
#include "game/cars/BoostCarController.h"
#include "game/constants/Constants.h"

namespace rampline::game {
namespace {

using cartest::BuildWheeledCar;
using cartest::CarWorld;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;
using Keys = Constants::SaveKeys;

// Checks the car's sound from the looping sources made with it to the one-shots added later. The
// loops play from the start at volume zero, and driving only changes their volume and pitch, so
// the tests read those values. Engine start and crashes add a new source to the car instead, so
// there the tests compare the number of sources before and after. Speed drives the engine pitch
// and the loudness of a crash, and the simulated clock decides when the next crash sound may play.
TEST(CarSound, CreationMakesOneSilentLoopPerClip) {
  CarWorld world;
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f));
  EXPECT_EQ(car.car->engineClip, "sounds/engine");
  EXPECT_EQ(car.car->nosClip, "sounds/boost");
  EXPECT_EQ(car.car->crashClip.size(), 2u);
  for (SoundSource* s : {car.car->engineSource.get(), car.car->windClipSource.get(),
                         car.car->asphaltSource.get(), car.car->nosClipSource.get()}) {
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume, 0.f);
    EXPECT_FLOAT_EQ(s->minDistance, 5.f);
    EXPECT_FLOAT_EQ(s->maxDistance, 50.f);
  }
}

// Frame by frame the engine source plays at the pitch of the car's speed: the
// standstill pitch at rest, rising as the car drives off, its volume along.
TEST(CarSound, EngineSourcePitchFollowsTheSpeed) {
  CarWorld world;
  world.AddGround();
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  // One second to settle on the wheels, so that the pitch read below is that of a standing car.
  world.Run(50);
  car.car->StartLevel();
  world.Run(1);
  ASSERT_NE(car.car->engineSource.get(), nullptr);
  // The source that really plays, not the car's own figures: the test would catch a pitch that is
  // computed but not passed on.
  const engine::audio::AudioSource* out = car.car->engineSource->output();
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(out->pitch, 0.3f, 0.01f);
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  float last = out->pitch;
  for (int i = 0; i < 3; ++i) {
    world.RunSeconds(0.5);
    // Pitch runs from 0.3 at speed 0 to 1.25 at 120; at speed 60 it is 0.775.
    EXPECT_FLOAT_EQ(out->pitch, engine::Lerp(0.3f, 1.25f, car.car->_speed / 120.f)) << i;
    // Strictly higher after each half second, so a source stuck at one pitch fails even if it
    // began at the right one.
    EXPECT_GT(out->pitch, last) << i;
    EXPECT_FLOAT_EQ(out->volume, car.car->engineSource->volume) << i;
    last = out->pitch;
  }
}

// One run from the start press through the launch, boost and a crash, with the
// sound on and off: off, no source is started or changed.
class CarSoundSwitch : public ::testing::TestWithParam<bool> {};

TEST_P(CarSoundSwitch, SoundOffLeavesEverySourceUntouched) {
  const bool soundOn = GetParam();
  CarWorld world;
  world.prefs().SetInt(Keys::Sound, soundOn ? 1 : 0);
  world.AddGround();
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  world.Run(5);
  car.car->StartLevel();
  // Expected with the sound off too: the preference silences the car but must not keep its engine
  // from starting.
  EXPECT_TRUE(car.car->engineStarted());
  const size_t withStart = world.Sources(car.root).size();
  EXPECT_EQ(withStart, soundOn ? 5u : 4u);  // the one-shot engine start
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  world.RunSeconds(1.5);
  EXPECT_GT(car.car->_speed, 10.f);
  car.car->SetIsControllable(false);
  // The touch from the drive is still held, so the boost fires and its sound is at full volume in
  // the sound-on run.
  car.car->_useBoost = true;
  world.RunSeconds(0.3);
  const float engineVolume = car.car->engineSource->volume;
  const float windVolume = car.car->windClipSource->volume;
  const float nosVolume = car.car->nosClipSource->volume;
  if (soundOn) {
    EXPECT_GT(engineVolume, 0.f);
    EXPECT_GT(windVolume, 0.f);
    EXPECT_FLOAT_EQ(nosVolume, 1.f);
    EXPECT_FLOAT_EQ(car.car->enginePitch, engine::Lerp(0.3f, 1.25f, car.car->_speed / 120.f));
  } else {
    for (SoundSource* s : world.Sources(car.root)) EXPECT_FLOAT_EQ(s->volume, 0.f) << s->clip;
    // Zero, not the standstill pitch of 0.3: with the sound off the pitch is not even computed.
    EXPECT_FLOAT_EQ(car.car->enginePitch, 0.f);
  }
  // Counted again right before the contact, because the one-shot engine start may be gone by now.
  const size_t before = world.Sources(car.root).size();
  car.car->OnContactBegin(engine::Contact{});
  EXPECT_EQ(world.Sources(car.root).size(), before + (soundOn ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(OnOff, CarSoundSwitch, ::testing::Bool());

TEST(CarSound, EngineAndRoadFadeOutAfterTheLaunchUnlessOnTheRamp) {
  for (bool onRamp : {false, true}) {
    CarWorld world;
    auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f));
    world.Run(1);
    car.car->StartLevel();
    // Two seconds let the volume climb most of the way to its target, so there is something to
    // fade from.
    world.RunSeconds(2.0);
    const float full = car.car->engineSource->volume;
    EXPECT_GT(full, 0.6f);  // toward the settings' 0.8
    car.car->SetLeftGround(true);
    car.car->_isOnRamp = onRamp;
    world.RunSeconds(2.0);
    if (onRamp) {
      // On the ramp the engine is still rising toward its target after the car has left the
      // ground, so it ends above the earlier reading.
      EXPECT_GT(car.car->engineSource->volume, full);
      EXPECT_GT(car.car->asphaltSource->volume, full - 0.01f);
    } else {
      // Otherwise two seconds are enough to lose more than four fifths of the volume.
      EXPECT_LT(car.car->engineSource->volume, full * 0.2f);
      EXPECT_LT(car.car->asphaltSource->volume, full * 0.2f);
    }
  }
}

struct CrashRow {
  float maxBefore;
  float speed;
  float volume;  // × the settings' 0.8
};

class CrashLoudness : public ::testing::TestWithParam<CrashRow> {};

TEST_P(CrashLoudness, LoudestSoFarIsFullAndNoneQuieterThanAFifth) {
  const CrashRow row = GetParam();
  CarWorld world;
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f));
  car.car->_maxCrashVelocity = row.maxBefore;
  car.car->_speed = row.speed;
  const size_t before = world.Sources(car.root).size();
  car.car->PlayCrashSound(engine::Contact{});
  const auto sources = world.Sources(car.root);
  ASSERT_EQ(sources.size(), before + 1);
  // The newest source comes last in the list, so this is the one the call has just made.
  const SoundSource* crash = sources.back();
  EXPECT_FALSE(std::isnan(crash->volume));
  EXPECT_NEAR(crash->volume, row.volume * 0.8f, 1e-5f);
  EXPECT_FALSE(crash->loop);
  // A prefix test: rfind with start position 0 can only match at the beginning. Either of the two
  // crash clips may have been picked.
  EXPECT_EQ(crash->clip.rfind("sounds/crash", 0), 0u);
}

// The share is the speed over the highest speed so far, counting this crash. 50 of 100 gives 0.5;
// 10 of 100 would give 0.1 and is raised to 0.2; 100 after 50 is a new highest and gives 1. The
// first row would be 0 / 0 and must come out as 1.
INSTANTIATE_TEST_SUITE_P(Rows, CrashLoudness,
                         ::testing::Values(CrashRow{0.f, 0.f, 1.f},  // first crash at a standstill
                                           CrashRow{100.f, 50.f, 0.5f}, CrashRow{100.f, 10.f, 0.2f},
                                           CrashRow{50.f, 100.f, 1.f}));

TEST(CarSound, CrashSoundsKeepAtLeastATenthOfASecondApart) {
  CarWorld world;
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f));
  car.car->_speed = 40.f;
  auto count = [&] { return world.Sources(car.root).size(); };
  const size_t base = count();
  car.car->PlayCrashSound(engine::Contact{});
  car.car->PlayCrashSound(engine::Contact{});
  // Two calls at the same moment add one source: the second falls within the wait begun by the
  // first.
  EXPECT_EQ(count(), base + 1);
  world.Run(2);  // 0.04 s
  // Counted anew after each run of frames, so a one-shot that ends meanwhile does not upset the
  // comparison.
  const size_t early = count();
  car.car->PlayCrashSound(engine::Contact{});
  EXPECT_EQ(count(), early);
  world.Run(4);  // 0.12 s since the first
  const size_t later = count();
  // The refused call at 0.04 s must not restart the wait: counted from there only 0.08 s would
  // have passed, and this sound would be missing.
  car.car->PlayCrashSound(engine::Contact{});
  EXPECT_EQ(count(), later + 1);
}

}  // namespace
}  // namespace rampline::game
