/*
 * Enters the level controller, the sound source, the blink effect and the boot object in the
 * global component registry, tying each content name to a C++ member. RegisterLevelTypes is the
 * one way in and runs the helpers one after another. The names are plain strings: renaming a C++
 * member does not touch content, but changing a string cuts off content that still uses the old
 * one. The controller's tables reach further than its own type, because the level variants inherit
 * them.
 */
#include "game/level/LevelTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/boot/InitObject.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"
#include "game/course/EndTarget.h"
#include "game/course/LightPresetSwapper.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/BlinkScript.h"
#include "game/ui/TurboBar.h"
#include "game/ui/UIController.h"

namespace rampline::game {
namespace {

using engine::ComponentRegistry;

// Besides the playback settings, Play and Stop are registered as methods, so they can be reached
// by name as well as from C++.
void RegisterSound() {
  ComponentRegistry::Global()
      .Register<SoundSource>("SoundSource")
      .Field("clip", &SoundSource::clip)
      .Field("minDistance", &SoundSource::minDistance)
      .Field("maxDistance", &SoundSource::maxDistance)
      .Field("volume", &SoundSource::volume)
      .Field("pitch", &SoundSource::pitch)
      .Field("loop", &SoundSource::loop)
      .Field("dopplerLevel", &SoundSource::dopplerLevel)
      .Field("spatialBlend", &SoundSource::spatialBlend)
      .Field("playOnAwake", &SoundSource::playOnAwake)
      .Method("Play", &SoundSource::Play)
      .Method("Stop", &SoundSource::Stop);
}

// Only the size and speed of the effect can be set by content; StartBlink is the one entry
// reachable by name.
void RegisterBlink() {
  ComponentRegistry::Global()
      .Register<BlinkScript>("BlinkScript")
      .Field("maxSize", &BlinkScript::maxSize)
      .Field("speed", &BlinkScript::speed)
      .Method("StartBlink", &BlinkScript::StartBlink);
}

// StartLevel and Launch are virtual, so a call through these base-class pointers runs the
// variant's override. Launch on a ramp level, for example, ends in ReleaseBoostCar although only
// the base method is registered here. Counters such as _score and _reward are not in the table, so
// content cannot preset them through it.
void RegisterController() {
  using GC = GameControllerScript;
  // A value that content gives _levelType does not last in the cyberpunk, horizontal and ramp
  // variants: each overwrites it at its first frame.
  ComponentRegistry::Global()
      .Register<GC>("GameControllerScript")
      .Field("carPrefabs", &GC::carPrefabs)
      .Field("carUnlockObjects", &GC::carUnlockObjects)
      .Field("coinPaths", &GC::coinPaths)
      .Field("timeToEnd", &GC::timeToEnd)
      .Field("confetti", &GC::confetti)
      .Field("camera", &GC::camera)
      .Field("uiController", &GC::uiController)
      .Field("endTarget", &GC::endTarget)
      .Field("_levelType", &GC::_levelType)
      .Field("BlinkPrefab", &GC::BlinkPrefab)
      .Field("skyboxMaterials", &GC::skyboxMaterials)
      .Field("bonusLevelSkybox", &GC::bonusLevelSkybox)
      .Field("directionalLight", &GC::directionalLight)
      .Field("fog", &GC::fog)
      .Field("rain", &GC::rain)
      .Field("ambientSoundsClip", &GC::ambientSoundsClip)
      .Field("ShowOnBonusLevel", &GC::ShowOnBonusLevel)
      .Field("HideOnBonusLevel", &GC::HideOnBonusLevel)
      .Method("StartLevel", &GC::StartLevel)
      .Method("Launch", &GC::Launch)
      .Method("CoinCollected", &GC::CoinCollected)
      .Method("ObstaclePassed", &GC::ObstaclePassed)
      .Method("TargetHit", &GC::TargetHit)
      .Method("CarTookOff", &GC::CarTookOff)
      .Method("CarTouchedDown", &GC::CarTouchedDown)
      .Method("ShowEndScreen", &GC::ShowEndScreen)
      .Method("SkipLevel", &GC::SkipLevel)
      .Method("CheckForWindowsBeforeEnd", &GC::CheckForWindowsBeforeEnd)
      .Method("EndLevel", &GC::EndLevel)
      .Method("NextStage", &GC::NextStage)
      .Method("GiveNewCar", &GC::GiveNewCar)
      .Method("AddFreeUpgrades", &GC::AddFreeUpgrades)
      .Method("SetBonusCoinsForAd", &GC::SetBonusCoinsForAd)
      .Method("GiveBonusCoins", &GC::GiveBonusCoins)
      .Method("GiveOfflineEarnings", &GC::GiveOfflineEarnings)
      .Method("GiveOfflineEarningsVideoReward", &GC::GiveOfflineEarningsVideoReward);
}

}  // namespace

// Register each further type of this group from here, since the helpers above cannot be called
// from another source file.
void RegisterLevelTypes() {
  GameSettings::RegisterLoader();
  RegisterSound();
  RegisterBlink();
  RegisterController();
  // Needs no helper of its own: it is registered by name alone, with no fields or methods.
  ComponentRegistry::Global().Register<InitObject>("InitObject");
}

}  // namespace rampline::game
