/*
 * Plays voices through OpenAL, with one OpenAL source per voice id and one buffer per clip, shared
 * by all its starts. MakeOpenAlBackend makes the context current before the backend exists,
 * because source and buffer calls act on the current context. Calls with an unknown voice id, 0
 * included, do nothing, so a voice that could not be created stays mute.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <map>

#include "engine/EngineLog.h"
#include "engine/audio/AudioBackend.h"

namespace rampline::engine::audio {
namespace {

class OpenAlBackend final : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ~OpenAlBackend() override {
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, a context
    // should not be current when destroyed, and the device can close only after its context is
    // gone.
    for (auto& [id, source] : sources_) alDeleteSources(1, &source);
    for (auto& [id, entry] : buffers_) alDeleteBuffers(1, &entry.second);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  bool silent() const override { return false; }

  int CreateVoice() override {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of hardware voices: this one stays mute
    // Attenuation and Doppler are computed by the system; the device only pans.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
    // Ids come from a counter starting at 1 instead of OpenAL's names, which keeps 0 free to mean
    // no voice.
    const int id = next_++;
    sources_[id] = source;
    return id;
  }

  void DestroyVoice(int voice) override {
    auto it = sources_.find(voice);
    if (it == sources_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    sources_.erase(it);
  }

  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float offset,
             const VoiceParams& params) override {
    auto it = sources_.find(voice);
    if (it == sources_.end() || !clip) return;
    const ALuint buffer = BufferFor(clip);
    // OpenAL rejects a new buffer on a source that is playing or paused, so it is stopped first.
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, static_cast<ALint>(buffer));
    Update(voice, params);
    // Set after the buffer, because the offset counts within the attached one; the play call below
    // starts from it.
    alSourcef(it->second, AL_SEC_OFFSET, offset);
    alSourcePlay(it->second);
  }

  void Stop(int voice) override {
    if (auto it = sources_.find(voice); it != sources_.end()) alSourceStop(it->second);
  }

  void SetPaused(int voice, bool paused) override {
    auto it = sources_.find(voice);
    if (it == sources_.end()) return;
    ALint state = 0;
    // The state is checked because alSourcePlay restarts a playing source from the beginning and
    // would replay a stopped one. Only a voice that is really paused is resumed.
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(it->second);
    if (!paused && state == AL_PAUSED) alSourcePlay(it->second);
  }

  void Update(int voice, const VoiceParams& p) override {
    auto it = sources_.find(voice);
    if (it == sources_.end()) return;
    alSourcef(it->second, AL_GAIN, std::max(0.f, p.gain));
    // AL_PITCH must be above zero, so a pitch of 0 or less reaches the device as 0.01.
    alSourcef(it->second, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.f));
    // OpenAL's listener looks down -Z; our listener looks down +Z.
    alSource3f(it->second, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alSourcei(it->second, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  }

 private:
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second.second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Decode yields one or two channels, so whatever is not stereo is uploaded as mono.
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->data().data(),
                 static_cast<ALsizei>(clip->data().size() * sizeof(int16_t)), clip->frequency());
    // The clip stays alive with its buffer: the device may still be playing it.
    buffers_[clip->id()] = {clip, buffer};
    return buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::map<int, ALuint> sources_;
  // Keyed by clip id. Entries stay until the backend is destroyed, so a replay needs no upload but
  // the samples stay in memory.
  std::map<uint64_t, std::pair<std::shared_ptr<const AudioClip>, ALuint>> buffers_;
  int next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeOpenAlBackend() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  // A failure here undoes the earlier steps, so a null result leaves no device open.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  EngineLog::Info(std::string("audio: playing through ") +
                  (alcGetString(device, ALC_DEVICE_SPECIFIER)
                       ? alcGetString(device, ALC_DEVICE_SPECIFIER)
                       : "the default device"));
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace rampline::engine::audio
