#pragma once
// Entry points of the audio layer.
namespace rampline::engine {
class Engine;
}

namespace rampline::engine::audio {

class AudioSystem;

// Registers AudioSource, AudioListener and the clip loader ("sounds/x.wav", ".ogg").
void RegisterAudioTypes();
// Adds the audio system: OpenAL Soft when a device opens and `silent` is false,
// otherwise the silent backend (same state and timing, no sound).
AudioSystem& InstallAudio(Engine& engine, bool silent);

}  // namespace rampline::engine::audio
