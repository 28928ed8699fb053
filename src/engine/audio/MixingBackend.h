#pragma once
// A sound device in software: it mixes every voice it is told about into mono
// samples, as a sound card would hear them. Tests listen to what the game plays
// through it (is anything audible at all, and how loud), where the silent backend
// can only say what was asked.
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace rampline::engine::audio {

class MixingBackend final : public AudioBackend {
 public:
  static constexpr int kSampleRate = 48000;

  bool silent() const override { return false; }
  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float offsetSeconds,
             const VoiceParams& params) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  void Update(int voice, const VoiceParams& params) override;

  // Mixes the next `seconds` of every playing voice (gain and pitch applied,
  // channels averaged) and returns the samples, full scale at ±1.
  std::vector<float> Render(double seconds);
  // Loudest sample of a mix in dB relative to full scale; -inf for silence.
  static double PeakDbfs(const std::vector<float>& samples);
  int playingVoices() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0.;  // in frames of the clip
    VoiceParams params;
    bool playing = false;
    bool paused = false;
  };
  std::map<int, Voice> voices_;
  int next_ = 1;
};

}  // namespace rampline::engine::audio
