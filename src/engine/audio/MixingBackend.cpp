/*
 * Keeps a table of voices by id and mixes them on demand. Start, Stop, SetPaused and Update only
 * change a voice's record; Render alone moves positions forward and notices when a clip has run
 * out. Successive Render calls therefore continue where the last one ended.
 */
#include "engine/audio/MixingBackend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rampline::engine::audio {

int MixingBackend::CreateVoice() {
  // Ids count up from 1 and are not reused, leaving 0 free to mean no voice.
  const int id = next_++;
  voices_[id] = Voice{};
  return id;
}

void MixingBackend::DestroyVoice(int voice) { voices_.erase(voice); }

void MixingBackend::Start(int voice, const std::shared_ptr<const AudioClip>& clip,
                          float offsetSeconds, const VoiceParams& params) {
  Voice& v = voices_[voice];
  v.clip = clip;
  // Seconds become clip frames: 0.5 s at 44100 Hz is frame 22050. Negative offsets start at 0; one
  // past the end is wrapped or ended by Render.
  v.position = clip ? std::max(0., static_cast<double>(offsetSeconds) * clip->frequency()) : 0.;
  v.params = params;
  v.playing = clip != nullptr;
  v.paused = false;
}

void MixingBackend::Stop(int voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.playing = false;
}

void MixingBackend::SetPaused(int voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void MixingBackend::Update(int voice, const VoiceParams& params) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

std::vector<float> MixingBackend::Render(double seconds) {
  const auto count = static_cast<size_t>(std::max(0., seconds) * kSampleRate + 0.5);
  std::vector<float> out(count, 0.f);
  for (auto& [id, v] : voices_) {
    // Skipping empty clips also keeps zero out of the fmod below.
    if (!v.playing || v.paused || !v.clip || v.clip->samples() <= 0) continue;
    const AudioClip& clip = *v.clip;
    const int channels = std::max(1, clip.channels());
    const auto frames = static_cast<double>(clip.samples());
    // Clip frames per output sample: a 44100 Hz clip at pitch 1 moves 0.91875. Negative pitch
    // holds the position still.
    const double step =
        std::max(0.f, v.params.pitch) * clip.frequency() / static_cast<double>(kSampleRate);
    const std::vector<int16_t>& data = clip.data();
    for (size_t i = 0; i < count; ++i) {
      if (v.position >= frames) {
        if (!v.params.loop) {
          v.playing = false;
          break;
        }
        v.position = std::fmod(v.position, frames);
      }
      // Takes the frame at or before the position, without interpolation.
      const auto frame = static_cast<size_t>(v.position);
      float sum = 0.f;
      for (int c = 0; c < channels; ++c) {
        const size_t at = frame * static_cast<size_t>(channels) + static_cast<size_t>(c);
        // Samples missing from short data count as silence.
        if (at < data.size()) sum += static_cast<float>(data[at]) / 32768.f;
      }
      // Voices add up without clipping, so a loud mix can exceed ±1.
      out[i] += v.params.gain * sum / static_cast<float>(channels);
      v.position += step;
    }
  }
  return out;
}

double MixingBackend::PeakDbfs(const std::vector<float>& samples) {
  float peak = 0.f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  // Silence returns early because log10 of zero has no finite value. A peak of 0.5 gives about -6
  // dB.
  if (peak <= 0.f) return -std::numeric_limits<double>::infinity();
  return 20. * std::log10(static_cast<double>(peak));
}

// Voices at zero gain are left out, so a muted source does not count although its position still
// advances.
int MixingBackend::playingVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& entry) {
    return entry.second.playing && !entry.second.paused && entry.second.params.gain > 0.f;
  }));
}

}  // namespace rampline::engine::audio
