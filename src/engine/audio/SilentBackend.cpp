/*
 * Stands in for a sound device by handing out voice ids and ignoring every other request.
 */
#include "engine/audio/AudioBackend.h"

namespace rampline::engine::audio {
namespace {

class SilentBackend final : public AudioBackend {
 public:
  bool silent() const override { return true; }
  // Ids count up from 1, because audio sources read 0 as having no voice yet.
  int CreateVoice() override { return next_++; }
  void DestroyVoice(int) override {}
  void Start(int, const std::shared_ptr<const AudioClip>&, float, const VoiceParams&) override {}
  void Stop(int) override {}
  void SetPaused(int, bool) override {}
  void Update(int, const VoiceParams&) override {}

 private:
  int next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace rampline::engine::audio
