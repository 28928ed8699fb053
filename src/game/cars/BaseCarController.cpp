/*
 * Drives a car's looping and one-shot sounds from its speed. OnCreate copies the clip names from
 * the shared settings and then builds the loop sources from them, so the names must be in place
 * first. The physics step refreshes _speed, and each frame Audio turns it into volumes and pitch.
 * The engine and asphalt loops wait for StartLevel; wind does not.
 */
#include "game/cars/BaseCarController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/UpgradeLevels.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"

namespace rampline::game {
namespace {

// "audio/engine" gives "engine"; a name without a slash comes back whole.
std::string ClipName(const std::string& clip) {
  const size_t slash = clip.find_last_of('/');
  return slash == std::string::npos ? clip : clip.substr(slash + 1);
}

float AudioVolume() { return GameSettings::Instance().audioVolume; }

}  // namespace

void BaseCarController::TakeClipsFromSettings(const std::string& engine,
                                              const std::string& engineStart) {
  const GameSettings& settings = GameSettings::Instance();
  engineClip = engine;
  engineStartClip = engineStart;
  windClip = settings.windClip;
  asphaltClip = settings.asphaltClip;
  nosClip = settings.boostClip;
  crashClip = settings.crashClip;
}

void BaseCarController::OnCreate() {
  const GameSettings& settings = GameSettings::Instance();
  TakeClipsFromSettings(settings.engineClip, settings.engineStartClip);
  CreateAudioSources();
}

void BaseCarController::CreateAudioSources() {
  // An empty clip name gives a null source, which is why Audio tests each pointer.
  auto make = [this](const std::string& clip) -> SoundSource* {
    if (clip.empty()) return nullptr;
    return GameAudioSource::NewAudioSource(&sceneObject(), ClipName(clip), kSoundMinDistance,
                                           kSoundMaxDistance, 0.f, clip, true, true, false);
  };
  engineSource = make(engineClip);
  windClipSource = make(windClip);
  asphaltSource = make(asphaltClip);
  nosClipSource = make(nosClip);
}

void BaseCarController::OnPhysicsStep() {
  if (auto* body = sceneObject().GetComponent<engine::physics::Rigidbody>()) {
    // 3.6 turns metres per second into kilometres per hour: 10 becomes 36.
    _speed = glm::length(body->velocity()) * 3.6f;
  }
}

void BaseCarController::OnFrame() { Audio(); }

void BaseCarController::Audio() {
  if (!SoundOn(engine().prefs())) {
    // Switched off while driving: the loops go quiet at once rather than keep the
    // last volume they had.
    for (SoundSource* s : {engineSource.get(), windClipSource.get(), asphaltSource.get()}) {
      if (s) s->volume = 0.f;
    }
    return;
  }
  const float volume = AudioVolume();
  const float speedFraction = engine::Clamp01(_speed / kSpeedForFullSound);
  if (windClipSource) windClipSource->volume = engine::Lerp(0.f, volume, speedFraction);
  if (!_engineStarted) return;
  const float target = (!_leftGround || _isOnRamp) ? volume : 0.f;
  const float dt = engine().time().deltaTime();
  enginePitch = engine::Lerp(minEngineSoundPitch, maxEngineSoundPitch, speedFraction);
  if (engineSource) {
    // Moves by a dt-sized share of the remaining gap: with 0.02 s and a gap of 1 the volume
    // changes by 0.02, so the loop fades when the car leaves the ground instead of cutting out.
    engineSource->volume = engine::Lerp(engineSource->volume, target, dt);
    engineSource->pitch = enginePitch;
  }
  if (asphaltSource) asphaltSource->volume = engine::Lerp(asphaltSource->volume, target, dt);
}

void BaseCarController::StartLevel() {
  if (SoundOn(engine().prefs())) PlayOnce(engineStartClip, AudioVolume());
  // Set even with sound off, so that the loops can rise if it is switched on later.
  _engineStarted = true;
}

void BaseCarController::PlayOnce(const std::string& clip, float volume) {
  if (clip.empty()) return;
  GameAudioSource::NewAudioSource(&sceneObject(), ClipName(clip), kSoundMinDistance,
                                  kSoundMaxDistance, volume, clip, false, true, true);
}

void BaseCarController::PlayCrashSound(const engine::Contact& /*collision*/) {
  if (!SoundOn(engine().prefs())) return;
  const float now = engine().time().time();
  // A hit within the timeout returns before the timer is touched, so a long scrape sounds again
  // once the timeout has passed since the last sound.
  if (now - _lastCrashSoundTime < _crashSoundTimeout) return;
  if (crashClip.empty()) return;
  _maxCrashVelocity = std::max(_maxCrashVelocity, _speed);
  // A crash at standstill before any faster one is the loudest so far, not 0/0.
  const float ratio = _maxCrashVelocity > 0.f ? _speed / _maxCrashVelocity : 1.f;
  // With a top crash speed of 100, a hit at 50 plays at half volume and one at 10 at the floor of
  // 0.2.
  const float factor = std::max(std::min(ratio, 1.f), 0.2f);
  const int pick = engine().random().Range(0, static_cast<int>(crashClip.size()));
  PlayOnce(crashClip[static_cast<size_t>(pick)], factor * AudioVolume());
  _lastCrashSoundTime = now;
}

}  // namespace rampline::game
