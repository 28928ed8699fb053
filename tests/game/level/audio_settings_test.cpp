/*
 * Checks how GameAudioSource builds sounds, how the settings asset is read and cached, and how the
 * level's ambient sound follows the stored sound switch. The first two tests call the builder
 * directly on a bare engine, the next two read the settings, and the last loads a level and runs
 * it frame by frame. Content is written before the engine is made, because the settings keep what
 * their first read found.
 */
#include <gtest/gtest.h>

#include "game/constants/GameAudioSource.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class AudioSettingsTest : public LevelTest {};

TEST_F(AudioSettingsTest, AttachedSoundIsThreeDimensionalUnderTheSourcesHolder) {
  MakeEngine();
  engine::SceneObject* car = engine->CreateObject("Car");
  car->transform().SetPosition(engine::Vec3(1.f, 2.f, 3.f));
  SoundSource* first = GameAudioSource::NewAudioSource(car, "engine", 5.f, 50.f, 0.f,
                                                       "sounds/engine", true, true, false);
  SoundSource* second = GameAudioSource::NewAudioSource(car, "wind", 5.f, 50.f, 0.f, "sounds/wind",
                                                        true, false, false);
  ASSERT_NE(first, nullptr);
  engine::SceneObject* holder = car->Find("All Audio Sources");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(car->childCount(), 1);
  EXPECT_EQ(first->sceneObject().parent(), holder);
  EXPECT_EQ(second->sceneObject().parent(), holder);
  // The z of 3 is the car's own, so the sound sits at the car and not at the world origin,
  // although a holder object lies between them.
  EXPECT_FLOAT_EQ(first->transform().position().z, 3.f);
  EXPECT_EQ(first->spatialBlend, 1.f);
  EXPECT_EQ(first->dopplerLevel, 0.5f);
  EXPECT_TRUE(first->isPlaying());
  // The two calls differ only in name, clip and the next to last flag, so that flag alone decides
  // whether the sound starts at once.
  EXPECT_FALSE(second->isPlaying());
  EXPECT_FALSE(second->playOnAwake);
}

TEST_F(AudioSettingsTest, TwoDimensionalOneShotIsDestroyedWhenDone) {
  MakeEngine();
  SoundSource* sound =
      GameAudioSource::NewAudioSource(nullptr, "coin", 0.f, 0.f, 0.7f, "", false, true, true);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->spatialBlend, 0.f);
  EXPECT_EQ(sound->sceneObject().parent(), nullptr);
  // The handle turns false once its object is destroyed. The raw `sound` pointer gives no such
  // sign and must not be used after the frame.
  engine::Handle<engine::SceneObject> object = &sound->sceneObject();
  Frame();
  EXPECT_FALSE(object);
}

TEST_F(AudioSettingsTest, SettingsAssetLoadsOnceWithDefaultsForMissingClips) {
  Write("ScriptableObjects/GameSettings.json",
        {{"pickupCoinClip", "sounds/coin"}, {"glassBreakClip", {"a", "b"}}, {"audioVolume", 0.5}});
  MakeEngine();
  const GameSettings& settings = GameSettings::Instance();
  EXPECT_EQ(settings.pickupCoinClip, "sounds/coin");
  EXPECT_EQ(settings.glassBreakClip.size(), 2u);
  EXPECT_TRUE(settings.levelCompletedClip.empty());
  EXPECT_FLOAT_EQ(settings.audioVolume, 0.5f);
  Write("ScriptableObjects/GameSettings.json", {{"audioVolume", 0.9}});
  // The file now says 0.9, but the same object with 0.5 must come back: references taken earlier
  // stay valid and values don't change in mid-game.
  EXPECT_EQ(&GameSettings::Instance(), &settings);
  EXPECT_FLOAT_EQ(GameSettings::Instance().audioVolume, 0.5f);
}

TEST_F(AudioSettingsTest, BrokenSettingsAssetGivesDefaultsAndOneError) {
  Write("ScriptableObjects/GameSettings.json", {{"audioVolume", "loud"}});
  MakeEngine();
  EXPECT_FLOAT_EQ(GameSettings::Instance().audioVolume, 1.f);
  // A second read after the failure must not parse the asset again, or the error would be logged
  // twice.
  GameSettings::Instance();
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(AudioSettingsTest, AmbientSoundFollowsTheSoundSetting) {
  controller["ambientSoundsClip"] = "sounds/ambient";
  Write("ScriptableObjects/GameSettings.json", {{"audioVolume", 0.8}});
  MakeEngine({{"Sound", 0}});
  GameControllerScript* gc = LoadLevel();
  EXPECT_FALSE(gc->ambientSoundsSource);
  engine->prefs().SetInt("Sound", 1);
  Frame();
  ASSERT_TRUE(gc->ambientSoundsSource);
  // Half the settings' volume (the fixture's GameSettings has 0.8).
  EXPECT_FLOAT_EQ(gc->ambientSoundsSource->volume, 0.4f);
  EXPECT_TRUE(gc->ambientSoundsSource->isPlaying());
  EXPECT_TRUE(gc->ambientSoundsSource->loop);
  EXPECT_EQ(gc->ambientSoundsSource->sceneObject().name(), "ambient");
  // Switching off stops the source but keeps it, so the handle can still be followed on the last
  // line.
  engine->prefs().SetInt("Sound", 0);
  Frame();
  EXPECT_FALSE(gc->ambientSoundsSource->isPlaying());
}

}  // namespace
}  // namespace rampline::game::testing
