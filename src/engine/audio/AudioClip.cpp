/*
 * Decodes sound files held in memory into 16-bit interleaved samples and hooks this into the asset
 * loaders. The registered loader passes a file's bytes to Decode, which runs libsndfile over them
 * through the callbacks below and builds the clip. Decode reports failure as null plus an error
 * text, and the loader turns that into a ContentError.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/ContentError.h"

namespace rampline::engine::audio {
namespace {

// Ids are handed out once and start at 1, so a cache keyed by id cannot confuse a new clip with a
// freed one.
uint64_t NextClipId() {
  static uint64_t next = 1;
  return next++;
}

// libsndfile reads from memory through these.
struct MemoryFile {
  const std::string* bytes;
  sf_count_t at = 0;
};

sf_count_t VirtualLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
  // The position stays within 0..size, so VirtualRead never starts past the end. In a 100-byte
  // file, seeking 10 forward from 95 lands on 100 and the next read returns 0.
  f->at = std::clamp<sf_count_t>(to, 0, size);
  return f->at;
}
sf_count_t VirtualRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->at));
  std::memcpy(out, f->bytes->data() + f->at, static_cast<size_t>(n));
  f->at += n;
  return n;
}
sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

// Members initialise in declaration order, so frames_ takes its count from the samples before
// data_ moves them away. Six samples in stereo make 3 frames; a channel count below 1 is taken as
// 1 to avoid dividing by zero.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels > 0 ? channels : 1),
      frames_(static_cast<int64_t>(samples.size()) / (channels > 0 ? channels : 1)),
      data_(std::move(samples)),
      id_(NextClipId()) {}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, std::string name,
                                             std::string* error) {
  SF_VIRTUAL_IO io{VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
  MemoryFile file{&bytes};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    // There is no handle after a failed open, and libsndfile reports that error through a null
    // one.
    if (error) *error = sf_strerror(nullptr);
    return nullptr;
  }
  // Checked before the buffer is allocated, because its size comes from these numbers. The limit
  // is 30 minutes, 86,400,000 frames at 48000 Hz.
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 ||
      info.frames > static_cast<sf_count_t>(info.samplerate) * 60 * 30) {
    sf_close(sf);
    if (error) *error = "unsupported sound layout or length";
    return nullptr;
  }
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) *
                               static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_short(sf, samples.data(), info.frames);
  sf_close(sf);
  // Fewer frames may decode than the header announced; the unread tail is cut so that it adds no
  // silence or length.
  samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) *
                 static_cast<size_t>(info.channels));
  int channels = info.channels;
  if (channels > 2) {
    // Only mono and stereo are played; wider layouts are folded to mono.
    std::vector<int16_t> mono(samples.size() / static_cast<size_t>(channels));
    for (size_t f = 0; f < mono.size(); ++f) {
      int sum = 0;
      for (int c = 0; c < channels; ++c)
        sum += samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      mono[f] = static_cast<int16_t>(sum / channels);
    }
    samples = std::move(mono);
    channels = 1;
  }
  return std::make_shared<AudioClip>(std::move(name), info.samplerate, channels,
                                     std::move(samples));
}

void RegisterAudioClipLoader() {
  AssetLoaders::Register<AudioClip>([](const std::string& path, Assets& assets) {
    std::string error;
    std::string name = std::filesystem::path(path).stem().string();
    auto clip = AudioClip::Decode(assets.ReadText(path), std::move(name), &error);
    if (!clip) throw ContentError(path, "$", "cannot decode sound: " + error);
    return clip;
  });
}

}  // namespace rampline::engine::audio
