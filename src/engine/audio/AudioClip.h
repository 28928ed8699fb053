#pragma once
// A decoded sound: 16-bit interleaved samples with their rate and channel count.
// Clips load from content paths ("sounds/coin.wav"; WAV and Ogg Vorbis).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rampline::engine::audio {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  // Null with `error` set when the bytes are no sound file we can read.
  static std::shared_ptr<AudioClip> Decode(const std::string& bytes, std::string name,
                                           std::string* error);

  const std::string& name() const { return name_; }
  int frequency() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t samples() const { return frames_; }  // per channel
  float length() const {
    return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0.f;
  }
  const std::vector<int16_t>& data() const { return data_; }
  uint64_t id() const { return id_; }

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  int64_t frames_;
  std::vector<int16_t> data_;
  uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

void RegisterAudioClipLoader();

}  // namespace rampline::engine::audio
