/*
 * Drives playback from LateFrame. It finds the first active listener, then for every live source
 * advances the clock, ends finished clips, works out gain, doppler pitch and listener-relative
 * position, and passes them to the backend. Playback time is counted here and not read back from
 * the backend, so clips end the same way with a silent one. Sources enter and leave through Add
 * and Remove; Shutdown must run while the backend still exists, as it gives the voices back.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

namespace rampline::engine::audio {
namespace {

constexpr float kSpeedOfSound = 343.f;

}  // namespace

AudioSystem* AudioSystem::Of(Engine& engine) { return engine.GetSystem<AudioSystem>(); }

void AudioSystem::SetGlobalVolume(float volume) { globalVolume_ = std::clamp(volume, 0.f, 1.f); }

// Global pause and backgrounding are separate reasons to hold, so ending one while the other lasts
// leaves the voices held.
void AudioSystem::SetGlobalPause(bool paused) {
  globalPause_ = paused;
  HoldVoices(globalPause_ || backgrounded_);
}

void AudioSystem::ApplicationPaused(Engine& /*engine*/, bool paused) {
  // The game's frames stop in the background, and so must its sounds: a looping
  // clip would otherwise play on behind a minimised window.
  backgrounded_ = paused;
  HoldVoices(globalPause_ || backgrounded_);
}

void AudioSystem::HoldVoices(bool paused) {
  // Acts only when the combined state flips; repeated calls never reach the backend.
  if (voicesHeld_ == paused) return;
  voicesHeld_ = paused;
  for (const auto& h : sources_) {
    AudioSource* s = h.get();
    if (!s) continue;
    // A source that is not Playing is skipped, so releasing the hold does not resume one the game
    // paused itself.
    if (s->voice_ && s->state_ == AudioSource::State::Playing)
      backend_->SetPaused(s->voice_, paused);
    for (const auto& shot : s->oneShots_) {
      if (shot.voice) backend_->SetPaused(shot.voice, paused);
    }
  }
}

// Worked values for a range of 2 to 10 at distance 4: linear gives 1 - 2/8 = 0.75, inverse gives
// 2/4 = 0.5. A maximum below the minimum is raised to it.
float AudioSystem::Attenuation(float distance, float minDistance, float maxDistance, bool linear) {
  const float lo = std::max(0.f, minDistance);
  const float hi = std::max(lo, maxDistance);
  const float d = std::clamp(distance, lo, hi);
  if (linear) {
    // An empty range becomes a step at the minimum, which also avoids dividing by zero.
    if (hi <= lo) return distance <= lo ? 1.f : 0.f;
    return std::clamp(1.f - (d - lo) / (hi - lo), 0.f, 1.f);
  }
  // Inverse distance: full volume inside minDistance, no further fall beyond maxDistance.
  if (lo <= 0.f) return d <= 0.f ? 1.f : 0.f;
  return std::min(1.f, lo / d);
}

// Adding a source twice keeps one entry; a second would advance its time twice a frame.
void AudioSystem::Add(AudioSource& source) {
  for (const auto& h : sources_) {
    if (h.get() == &source) return;
  }
  sources_.emplace_back(&source);
}

void AudioSystem::Remove(AudioSource& source) {
  std::erase_if(sources_, [&](const Handle<AudioSource>& h) { return !h || h.get() == &source; });
}

void AudioSystem::LateFrame(Engine& engine) {
  const float dt = engine.time().unscaledDeltaTime();
  Mat4 worldToListener(1.f);
  Vec3 listenerPos{0.f};
  for (AudioListener* listener : engine.ComponentsOfType<AudioListener>()) {
    if (!listener->IsActiveAndEnabled()) continue;
    worldToListener = listener->transform().worldToLocalMatrix();
    listenerPos = listener->transform().position();
    break;
  }
  Vec3 listenerVelocity{0.f};
  // Without an earlier position or any elapsed time there is no velocity, and the listener counts
  // as still.
  if (hasListenerPos_ && dt > 0.f) listenerVelocity = (listenerPos - lastListenerPos_) / dt;
  lastListenerPos_ = listenerPos;
  hasListenerPos_ = true;

  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  // A copy to walk: an update may stop a source, and stopping may remove it. The
  // copy keeps its storage from frame to frame.
  snapshot_.assign(sources_.begin(), sources_.end());
  for (const auto& h : snapshot_) {
    if (AudioSource* s = h.get())
      UpdateSource(*s, dt, worldToListener, listenerPos, listenerVelocity);
  }
  snapshot_.clear();
}

void AudioSystem::UpdateSource(AudioSource& s, float dt, const Mat4& worldToListener,
                               Vec3 listenerPos, Vec3 listenerVelocity) {
  // Time first: a clip that ends this frame is not playing any more when game code looks next.
  const bool advance = !globalPause_;
  const float rate = std::max(0.f, s.pitch);
  if (s.state_ == AudioSource::State::Playing && advance) {
    // A clip that has just started keeps its start offset for this frame, since dt measures time
    // from before it began.
    if (s.fresh_) {
      s.fresh_ = false;
    } else {
      s.time_ += dt * rate;
    }
    const float length = s.clip ? s.clip->length() : 0.f;
    // A missing or empty clip ends at once, which also keeps a zero length out of the fmod below.
    if (length <= 0.f) {
      s.Stop();
    } else if (s.time_ >= length) {
      if (s.loop) {
        // Keeps the overshoot so loops stay in time: 5.5 s into a 2 s clip becomes 1.5 s.
        s.time_ = std::fmod(s.time_, length);
      } else {
        s.Stop();
      }
    }
  }
  if (advance) {
    for (auto& shot : s.oneShots_) {
      if (shot.fresh) {
        shot.fresh = false;
      } else {
        shot.time += dt * rate;
      }
    }
    // One-shots never loop. The voice is destroyed before its record goes, as the record holds the
    // id.
    std::erase_if(s.oneShots_, [&](const AudioSource::OneShot& shot) {
      const bool done = shot.time >= shot.clip->length();
      if (done && shot.voice) backend_->DestroyVoice(shot.voice);
      return done;
    });
  }

  // Where the source sits for the listener, and how loud.
  const Vec3 world = s.transform().position();
  const float blend = std::clamp(s.spatialBlend, 0.f, 1.f);
  const float distance = glm::length(world - listenerPos);
  const float attenuation = Attenuation(distance, s.minDistance, s.maxDistance,
                                        s.rolloffMode == AudioRolloffMode::Linear);
  float gain = (s.mute || muted_) ? 0.f : std::clamp(s.volume, 0.f, 1.f) * globalVolume_;
  // Blends from unattenuated (0) to fully attenuated (1): a blend of 0.5 with attenuation 0.25
  // gives 0.625.
  gain *= (1.f - blend) + blend * attenuation;
  const Vec3 relative = Vec3(worldToListener * Vec4(world, 1.f));

  float doppler = 1.f;
  // Doppler needs a previous position and a nonzero dt for the velocity, and some distance for a
  // direction to divide out.
  if (blend > 0.f && s.dopplerLevel > 0.f && s.hasLastPosition_ && dt > 0.f && distance > 1e-4f) {
    const Vec3 toListener = (listenerPos - world) / distance;
    const Vec3 sourceVelocity = (world - s.lastWorldPosition_) / dt;
    const float towardsFromSource = glm::dot(sourceVelocity, toListener) * s.dopplerLevel;
    // toListener runs from source to listener, so the sign is flipped to make a listener closing
    // in count as positive.
    const float towardsFromListener = -glm::dot(listenerVelocity, toListener) * s.dopplerLevel;
    // A source approaching a still listener at 34.3 gives 343 / 308.7, about 1.11. The floor of 1
    // keeps the divisor positive at or above the speed of sound.
    const float factor =
        (kSpeedOfSound + towardsFromListener) / std::max(1.f, kSpeedOfSound - towardsFromSource);
    // The shift stays within an octave either way before the blend scales it.
    doppler = 1.f + (std::clamp(factor, 0.5f, 2.f) - 1.f) * blend;
  }
  s.lastWorldPosition_ = world;
  s.hasLastPosition_ = true;

  s.lastGain_ = gain;
  s.lastPitch_ = s.pitch * doppler;
  // Scaling by the blend draws a less spatial sound towards the listener; at 0 it sits exactly
  // there.
  s.lastPosition_ = relative * blend;
  VoiceParams p{gain, s.lastPitch_, s.lastPosition_, s.loop};
  if (s.voice_) backend_->Update(s.voice_, p);
  for (const auto& shot : s.oneShots_) {
    if (!shot.voice) continue;
    // One-shots share the source's pitch and position, but have their own volume scale and must
    // not inherit its loop flag.
    VoiceParams q = p;
    q.gain = gain * shot.volumeScale;
    q.loop = false;
    backend_->Update(shot.voice, q);
  }
}

void AudioSystem::Shutdown(Engine&) {
  for (const auto& h : sources_) {
    AudioSource* s = h.get();
    if (!s) continue;
    if (s->voice_) backend_->DestroyVoice(s->voice_);
    // Zero means no voice, so nothing keeps an id the backend has already destroyed.
    s->voice_ = 0;
    for (auto& shot : s->oneShots_) {
      if (shot.voice) backend_->DestroyVoice(shot.voice);
      shot.voice = 0;
    }
  }
}

void RegisterAudioTypes() {
  RegisterAudioClipLoader();
  auto& r = ComponentRegistry::Global();
  r.Register<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("dopplerLevel", &AudioSource::dopplerLevel)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
  // No fields to register: LateFrame reads only the listener's transform and whether it is active.
  r.Register<AudioListener>("AudioListener");
}

// Calling it again returns the system already installed, whatever `silent` says. A failed device
// falls back to the silent backend, so the system gets a backend either way.
AudioSystem& InstallAudio(Engine& engine, bool silent) {
  if (AudioSystem* existing = AudioSystem::Of(engine)) return *existing;
  std::unique_ptr<AudioBackend> backend;
  if (!silent) backend = MakeOpenAlBackend();
  if (!backend) {
    if (!silent) EngineLog::Info("audio: no sound device, playing silently");
    backend = MakeSilentBackend();
  }
  return *engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
}

}  // namespace rampline::engine::audio
