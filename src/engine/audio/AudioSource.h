#pragma once
// A sound emitter on a scene object: one main clip with play, pause and stop,
// plus fire-and-forget one-shots. spatialBlend 0 plays flat (2D); 1 attenuates
// with the distance to the listener between minDistance and maxDistance and
// pans by direction (3D). Playback time runs on real time, not the game clock.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace rampline::engine::audio {

class AudioSystem;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.f;  // 0..1
  float pitch = 1.f;   // playback speed factor; 0 holds the sound still
  bool loop = false;
  bool playOnAwake = true;  // plays whenever the component becomes enabled
  bool mute = false;
  float spatialBlend = 0.f;  // 0 = 2D .. 1 = 3D
  float minDistance = 1.f;
  float maxDistance = 500.f;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float dopplerLevel = 1.f;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);

  // The main clip or a one-shot is playing (a paused source is not playing).
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the main clip.
  float time() const { return time_; }
  void SetTime(float seconds);

  // What the device was last told, for tests and diagnostics.
  float currentGain() const { return lastGain_; }
  float currentPitch() const { return lastPitch_; }
  Vec3 currentRelativePosition() const { return lastPosition_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.f;
    float time = 0.f;
    int voice = 0;
    bool fresh = true;
  };

  AudioSystem* system() const;
  int Voice();

  State state_ = State::Stopped;
  float time_ = 0.f;
  bool fresh_ = false;  // started this frame: its time starts next frame
  int voice_ = 0;
  std::vector<OneShot> oneShots_;
  float lastGain_ = 0.f, lastPitch_ = 1.f;
  Vec3 lastPosition_{0.f};
  Vec3 lastWorldPosition_{0.f};
  bool hasLastPosition_ = false;
};

// The ears of the scene, usually on the camera. The first active one is used.
class AudioListener : public Component {};

}  // namespace rampline::engine::audio

namespace rampline::engine {
template <>
struct EnumNames<audio::AudioRolloffMode> {
  static constexpr std::array<std::pair<const char*, audio::AudioRolloffMode>, 2> kNames{{
      {"Logarithmic", audio::AudioRolloffMode::Logarithmic},
      {"Linear", audio::AudioRolloffMode::Linear},
  }};
};
}  // namespace rampline::engine
