#pragma once
// Runs every audio source each frame: advances playback time (real time, pitch
// applied; paused while the global pause is on), ends non-looping clips, and
// hands gain, pitch and listener-relative position to the backend.
#include <memory>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/audio/AudioBackend.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::audio {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

  static AudioSystem* Of(Engine& engine);

  // 0 mutes everything, 1 is full volume.
  void SetGlobalVolume(float volume);
  float globalVolume() const { return globalVolume_; }
  // Silences every source whatever the global volume says (the player's sound
  // switch); kept apart from the volume, which adverts lower and restore.
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  // Holds every sound where it is (adverts, the application in the background).
  void SetGlobalPause(bool paused);
  bool globalPause() const { return globalPause_; }
  bool silent() const { return backend_->silent(); }
  AudioBackend& backend() { return *backend_; }

  // Attenuation factor at `distance` for the given range and rolloff.
  static float Attenuation(float distance, float minDistance, float maxDistance, bool linear);

  void ApplicationPaused(Engine& engine, bool paused) override;
  void LateFrame(Engine& engine) override;
  void Shutdown(Engine& engine) override;

  void Add(AudioSource& source);
  void Remove(AudioSource& source);

 private:
  void UpdateSource(AudioSource& source, float dt, const Mat4& worldToListener, Vec3 listenerPos,
                    Vec3 listenerVelocity);

  void HoldVoices(bool paused);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Handle<AudioSource>> sources_;
  std::vector<Handle<AudioSource>> snapshot_;  // LateFrame's walk
  float globalVolume_ = 1.f;
  bool muted_ = false;
  bool globalPause_ = false;
  bool backgrounded_ = false;  // the application is paused
  bool voicesHeld_ = false;    // the backend's voices are paused
  Vec3 lastListenerPos_{0.f};
  bool hasListenerPos_ = false;
};

}  // namespace rampline::engine::audio
