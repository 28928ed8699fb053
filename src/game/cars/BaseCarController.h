#pragma once
// Base of every car: the engine, wind, road and boost sounds, the speed reading,
// the crash sounds, and the flags the level and the course read (controllable,
// left the ground). The driving itself lives in the car classes.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class GameControllerScript;
class SoundSource;

class BaseCarController : public engine::Component {
 public:
  static constexpr float kSpeedForFullSound = 120.f;  // km/h
  static constexpr float kSoundMinDistance = 5.f;
  static constexpr float kSoundMaxDistance = 50.f;

  engine::Handle<SoundSource> engineSource;
  std::string engineClip;
  engine::Handle<SoundSource> crashClipSource;  // kept for content; crashes make their own
  std::vector<std::string> crashClip;
  engine::Handle<SoundSource> windClipSource;
  std::string windClip;
  engine::Handle<SoundSource> engineStartSource;  // kept for content; the start is one-shot
  std::string engineStartClip;
  engine::Handle<SoundSource> nosClipSource;
  std::string nosClip;
  engine::Handle<SoundSource> asphaltSource;
  std::string asphaltClip;
  float minEngineSoundPitch = 0.3f;
  float maxEngineSoundPitch = 1.25f;

  // The level that made this car (the ramp car's is the ramp level).
  engine::Handle<GameControllerScript> gameController;

  bool _isControllable = false;
  bool _leftGround = false;
  bool _isOnRamp = false;
  float _speed = 0.f;  // km/h
  // Below any clock value, so the first crash always sounds.
  float _lastCrashSoundTime = -1.f;
  static constexpr float _crashSoundTimeout = 0.1f;
  float _maxCrashVelocity = 0.f;
  bool _engineStarted = false;
  // Engine pitch of the last sound step, as handed to `engineSource`.
  float enginePitch = 0.f;

  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnContactBegin(const engine::Contact& /*collision*/) override {}

  void CreateAudioSources();
  void Audio();
  // Engine start when the run begins (called by the level).
  void StartLevel();
  void PlayCrashSound(const engine::Contact& collision);
  void SetIsControllable(bool value) { _isControllable = value; }
  void SetLeftGround(bool value) { _leftGround = value; }
  bool engineStarted() const { return _engineStarted; }

 protected:
  // Step 1 of the creation step: the clips from the game settings.
  void TakeClipsFromSettings(const std::string& engine, const std::string& engineStart);
  // A one-shot sound on the car at `volume`, destroyed when done.
  void PlayOnce(const std::string& clip, float volume);
};

}  // namespace rampline::game
