#pragma once
// The audio source the game's sounds are made of: it keeps every setting the game
// gives a source (clip path, distances, volume, pitch, loop, Doppler level, spatial
// blend) and plays through the engine's audio source on the same object, which
// takes changed settings every frame while it plays.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::engine::audio {
class AudioSource;
class AudioClip;
}  // namespace rampline::engine::audio

namespace rampline::game {

class SoundSource : public engine::Component {
 public:
  std::string clip;  // content path ("sounds/coin.wav"); empty for none
  float minDistance = 1.f;
  float maxDistance = 500.f;
  float volume = 1.f;
  float pitch = 1.f;  // playback speed factor
  bool loop = false;
  float dopplerLevel = 1.f;
  float spatialBlend = 0.f;  // 0: 2D, 1: 3D
  bool playOnAwake = true;

  void OnEnable() override;
  // Hands the settings changed this frame (a fading volume, an engine's pitch) to
  // the engine source before the audio system reads it.
  void OnLateFrame() override;
  // Starts the clip (nothing without one); settings changed since take effect here.
  void Play();
  void Stop();
  // The engine source's state once a clip plays through it; else whether Play was asked.
  bool isPlaying() const;
  // The engine source playing this sound; null until the first Play.
  engine::audio::AudioSource* output() const;

  // Length of a clip in seconds; 0 when it cannot be loaded.
  static float ClipLength(const std::string& clip);
  // The decoded clip (cached by the engine's assets); null with one error line when
  // the file is missing or unreadable.
  static std::shared_ptr<engine::audio::AudioClip> LoadClip(const std::string& clip);

 private:
  void ApplySettings();
  void ApplyLiveSettings(engine::audio::AudioSource& out) const;

  bool playing_ = false;
  std::string loadedClip_;
  engine::Handle<engine::audio::AudioSource> output_;
};

}  // namespace rampline::game
