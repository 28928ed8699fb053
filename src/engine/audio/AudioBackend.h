#pragma once
// What the audio system asks of a sound device: voices that play a clip from an
// offset with a gain, a pitch and a position relative to the listener. The system
// keeps all state and timing itself; a backend only mirrors it, so the silent
// backend (headless runs, CI) behaves exactly like a real device minus the sound.
#include <memory>

#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace rampline::engine::audio {

struct VoiceParams {
  float gain = 1.f;              // final, attenuation and global volume included
  float pitch = 1.f;             // Doppler included
  Vec3 position{0.f, 0.f, 0.f};  // relative to the listener: +X right, +Y up, +Z ahead
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool silent() const = 0;
  virtual int CreateVoice() = 0;
  virtual void DestroyVoice(int voice) = 0;
  virtual void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float offsetSeconds,
                     const VoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void Update(int voice, const VoiceParams& params) = 0;
};

std::unique_ptr<AudioBackend> MakeSilentBackend();
// OpenAL Soft on the default device; null when no device opens.
std::unique_ptr<AudioBackend> MakeOpenAlBackend();

}  // namespace rampline::engine::audio
