/*
 * Keeps the play state of a main clip and its one-shots and passes changes on to the audio
 * system's backend. Without a system the state still changes and only the device calls are
 * skipped. The main clip keeps one voice, created on first use, until OnDestroy, while one-shots
 * get a voice each. The audio system advances the times and fills in the last gain, pitch and
 * position that new sounds start with.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"

namespace rampline::engine::audio {

AudioSystem* AudioSource::system() const { return AudioSystem::Of(engine()); }

int AudioSource::Voice() {
  AudioSystem* s = system();
  if (!s) return 0;
  // 0 means no voice, so a creation that failed is tried again on the next call.
  if (voice_ == 0) voice_ = s->backend().CreateVoice();
  return voice_;
}

void AudioSource::OnCreate() {
  if (AudioSystem* s = system()) s->Add(*this);
}

void AudioSource::OnEnable() {
  if (AudioSystem* s = system()) s->Add(*this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  AudioSystem* s = system();
  for (OneShot& shot : oneShots_) {
    if (s && shot.voice) s->backend().DestroyVoice(shot.voice);
  }
  oneShots_.clear();
}

void AudioSource::OnDestroy() {
  AudioSystem* s = system();
  if (!s) return;
  for (OneShot& shot : oneShots_) {
    if (shot.voice) s->backend().DestroyVoice(shot.voice);
  }
  oneShots_.clear();
  if (voice_) s->backend().DestroyVoice(voice_);
  voice_ = 0;
  s->Remove(*this);
}

void AudioSource::Play() {
  if (!clip) return;
  state_ = State::Playing;
  time_ = 0.f;
  // Makes the next update skip its time step, which covers time from before the sound began.
  fresh_ = true;
  if (AudioSystem* s = system()) {
    s->Add(*this);
    const int voice = Voice();
    VoiceParams p;
    p.gain = lastGain_;
    p.pitch = lastPitch_;
    p.position = lastPosition_;
    p.loop = loop;
    s->backend().Start(voice, clip, 0.f, p);
    // Start sets the voice playing, so under a global pause it has to be held again at once.
    if (s->globalPause()) s->backend().SetPaused(voice, true);
  }
}

void AudioSource::Stop() {
  if (state_ != State::Stopped) {
    if (AudioSystem* s = system(); s && voice_) s->backend().Stop(voice_);
  }
  state_ = State::Stopped;
  time_ = 0.f;
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (AudioSystem* s = system(); s && voice_) s->backend().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  // Under a global pause only the state changes; the voice resumes when the hold ends, because the
  // source then counts as Playing.
  if (AudioSystem* s = system(); s && voice_ && !s->globalPause()) {
    s->backend().SetPaused(voice_, false);
  }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !IsActiveAndEnabled()) return;
  OneShot shot{std::move(oneShot), std::max(0.f, volumeScale), 0.f, 0, true};
  if (AudioSystem* s = system()) {
    s->Add(*this);
    shot.voice = s->backend().CreateVoice();
    VoiceParams p;
    p.gain = lastGain_ * shot.volumeScale;
    p.pitch = lastPitch_;
    p.position = lastPosition_;
    s->backend().Start(shot.voice, shot.clip, 0.f, p);
    if (s->globalPause()) s->backend().SetPaused(shot.voice, true);
  }
  oneShots_.push_back(std::move(shot));
}

bool AudioSource::isPlaying() const { return state_ == State::Playing || !oneShots_.empty(); }

void AudioSource::SetTime(float seconds) {
  const float length = clip ? clip->length() : 0.f;
  time_ = std::clamp(seconds, 0.f, length);
  if (state_ != State::Stopped && voice_) {
    if (AudioSystem* s = system()) {
      VoiceParams p;
      p.gain = lastGain_;
      p.pitch = lastPitch_;
      p.position = lastPosition_;
      p.loop = loop;
      // The backend has no seek, so the voice is restarted at the new offset, and paused again
      // below if it was not meant to run.
      s->backend().Start(voice_, clip, time_, p);
      if (state_ == State::Paused || s->globalPause()) s->backend().SetPaused(voice_, true);
    }
  }
}

}  // namespace rampline::engine::audio
