/*
 * Plays a clip path through an AudioSource on the same object. Play finds or creates that source,
 * loads the clip when the path has changed and starts it; from then on each late frame copies the
 * live settings across. The clip path is not one of these, so a new path is heard only after the
 * next Play.
 */
#include "game/constants/SoundSource.h"

#include <mutex>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace rampline::game {

std::shared_ptr<engine::audio::AudioClip> SoundSource::LoadClip(const std::string& clip) {
  static std::once_flag once;
  std::call_once(once, [] { engine::audio::RegisterAudioClipLoader(); });
  engine::Engine* engine = engine::Engine::Current();
  if (!engine || clip.empty()) return nullptr;
  return engine->assets().TryLoad<engine::audio::AudioClip>(clip);
}

float SoundSource::ClipLength(const std::string& clip) {
  auto decoded = LoadClip(clip);
  return decoded ? decoded->length() : 0.f;
}

engine::audio::AudioSource* SoundSource::output() const { return output_.get(); }

// With no clip loaded in the engine source there is no playback to ask about, so a sound whose
// file is missing counts as playing until Stop.
bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  const engine::audio::AudioSource* out = output_.get();
  return out && out->clip ? out->isPlaying() : true;
}

void SoundSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void SoundSource::OnLateFrame() {
  if (output_) ApplyLiveSettings(*output_);
}

void SoundSource::ApplyLiveSettings(engine::audio::AudioSource& out) const {
  out.volume = volume;
  out.pitch = pitch;
  out.loop = loop;
  out.minDistance = minDistance;
  out.maxDistance = maxDistance;
  out.dopplerLevel = dopplerLevel;
  out.spatialBlend = spatialBlend;
}

void SoundSource::ApplySettings() {
  if (!output_) {
    // An AudioSource already on the object is taken over and its settings are overwritten.
    output_ = sceneObject().GetComponent<engine::audio::AudioSource>();
    if (!output_) {
      auto* source = sceneObject().AddComponent<engine::audio::AudioSource>();
      source->playOnAwake = false;
      output_ = source;
    }
  }
  engine::audio::AudioSource& out = *output_;
  if (loadedClip_ != clip) {
    out.clip = LoadClip(clip);
    // Recorded even when the load gave null, so a missing file is not tried again at each Play
    // while the path stays the same.
    loadedClip_ = clip;
  }
  ApplyLiveSettings(out);
  out.playOnAwake = false;
}

void SoundSource::Play() {
  playing_ = !clip.empty();
  if (!playing_) return;
  ApplySettings();
  if (output_ && output_->clip) output_->Play();
}

void SoundSource::Stop() {
  playing_ = false;
  if (output_) output_->Stop();
}

}  // namespace rampline::game
