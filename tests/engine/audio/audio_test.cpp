// Clip decoding, and the state and timing of sources through the silent backend:
// play to the end, loop, pitch, pause, 2D and 3D gain, global volume and pause.
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace rampline::engine::audio {
namespace {

// A PCM WAV file in memory: `frames` frames of a quiet ramp.
std::string MakeWav(int rate, int channels, int frames) {
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(dataBytes);
  for (int i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>(i % 1000));
  return out;
}

TEST(AudioClip, DecodesWavWithItsLengthAndRejectsJunk) {
  struct Case {
    int rate, channels, frames;
    float length;
  };
  for (const Case& c :
       {Case{22050, 1, 11025, 0.5f}, Case{44100, 2, 88200, 2.f}, Case{8000, 1, 0, 0.f}}) {
    std::string error;
    auto clip = AudioClip::Decode(MakeWav(c.rate, c.channels, c.frames), "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->samples(), c.frames);
    EXPECT_FLOAT_EQ(clip->length(), c.length);
    if (c.frames > 0) {
      EXPECT_EQ(clip->data()[1], 1);  // samples kept in order
    }
  }
  std::string truncated = MakeWav(22050, 1, 100).substr(0, 20);
  for (const std::string& junk : {std::string("not a sound at all"), truncated, std::string()}) {
    std::string error;
    EXPECT_FALSE(AudioClip::Decode(junk, "junk", &error));
    EXPECT_FALSE(error.empty());
  }
}

struct AudioWorld {
  AudioWorld() : engine(Config()) {
    RegisterAudioTypes();
    system = &InstallAudio(engine, true);
  }
  static EngineConfig Config() {
    EngineConfig c;
    c.contentRoot = RAMPLINE_CONTENT_DIR;
    return c;
  }
  static std::shared_ptr<AudioClip> Clip(float seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 1000.f));
    return std::make_shared<AudioClip>("clip", 1000, 1,
                                       std::vector<int16_t>(static_cast<size_t>(frames)));
  }
  AudioSource* Source(float seconds, Vec3 at = {0, 0, 0}) {
    SceneObject* o = engine.CreateObject("Sound");
    o->transform().SetPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Clip(seconds);
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(0.1);
  }
  Engine engine;
  AudioSystem* system;
};

// Frames are 0.1 s; a 1 s clip at pitch 1 plays through the tenth frame after the start.
TEST(AudioSource, NonLoopingClipStopsAtItsEndScaledByPitch) {
  struct Case {
    float pitch;
    bool loop;
    int stillPlayingAfter, stoppedAfter;
  };
  for (const Case& c : {Case{1.f, false, 9, 10}, Case{2.f, false, 4, 5}, Case{0.5f, false, 19, 20},
                        Case{1.f, true, 35, -1}}) {
    AudioWorld w;
    AudioSource* s = w.Source(1.f);
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->Play();
    w.Frames(1);  // the frame it started in
    w.Frames(c.stillPlayingAfter);
    EXPECT_TRUE(s->isPlaying()) << c.pitch;
    EXPECT_NEAR(s->time(), std::fmod(0.1f * c.pitch * static_cast<float>(c.stillPlayingAfter), 1.f),
                1e-3f);
    if (c.stoppedAfter > 0) {
      w.Frames(c.stoppedAfter - c.stillPlayingAfter);
      EXPECT_FALSE(s->isPlaying()) << c.pitch;
      EXPECT_FLOAT_EQ(s->time(), 0.f);
    }
  }
}

TEST(AudioSource, PauseAndGlobalPauseHoldTheTime) {
  AudioWorld w;
  AudioSource* s = w.Source(1.f);
  s->Play();
  w.Frames(4);
  s->Pause();
  w.Frames(20);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
  s->UnPause();
  w.system->SetGlobalPause(true);
  w.Frames(20);
  EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
  w.system->SetGlobalPause(false);
  w.Frames(2);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  // The game clock frozen behind a menu does not stop sound.
  w.engine.time().SetTimeScale(0.f);
  w.Frames(2);
  EXPECT_NEAR(s->time(), 0.7f, 1e-4f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.f);
}

// The application in the background holds every voice on the device, whatever an
// advert's own hold does meanwhile, and lets them go when both are over.
TEST(AudioSystem, TheApplicationInTheBackgroundHoldsEveryVoice) {
  struct HeldVoices final : AudioBackend {
    std::map<int, bool> held;
    int next = 1;
    bool silent() const override { return true; }
    int CreateVoice() override { return next++; }
    void DestroyVoice(int) override {}
    void Start(int, const std::shared_ptr<const AudioClip>&, float, const VoiceParams&) override {}
    void Stop(int) override {}
    void SetPaused(int voice, bool paused) override { held[voice] = paused; }
    void Update(int, const VoiceParams&) override {}
  };
  EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  Engine engine(std::move(config));
  RegisterAudioTypes();
  auto backend = std::make_unique<HeldVoices>();
  HeldVoices& device = *backend;
  AudioSystem* system = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
  auto* source = engine.CreateObject("Ambient")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  source->clip = AudioWorld::Clip(1.f);
  source->Play();
  engine.RunFrame(0.1);
  engine.SetApplicationPaused(true);
  ASSERT_EQ(device.held.size(), 1u);
  EXPECT_TRUE(device.held.begin()->second);
  system->SetGlobalPause(true);   // an advert starts and ends while away:
  system->SetGlobalPause(false);  // the sound stays held
  EXPECT_TRUE(device.held.begin()->second);
  engine.SetApplicationPaused(false);
  EXPECT_FALSE(device.held.begin()->second);
}

TEST(AudioSource, PlayOnEnableStopOnDisableAndOneShots) {
  AudioWorld w;
  AudioSource* s = w.Source(1.f);
  s->playOnAwake = true;
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  s->sceneObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->sceneObject().SetActive(true);
  s->Stop();
  s->PlayOneShot(AudioWorld::Clip(0.5f), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  w.Frames(6);
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(nullptr);  // no clip: nothing
  EXPECT_FALSE(s->isPlaying());
  s->clip = nullptr;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

// 2D sounds ignore distance; 3D sounds fall off with it; blends lie between.
TEST(AudioSource, GainFollowsVolumeBlendDistanceAndGlobalVolume) {
  struct Case {
    float blend;
    AudioRolloffMode rolloff;
    float distance, gain;
  };
  // Volume 0.8, distances 5..50.
  for (const Case& c : {Case{0.f, AudioRolloffMode::Logarithmic, 40.f, 0.8f},
                        Case{1.f, AudioRolloffMode::Logarithmic, 2.f, 0.8f},
                        Case{1.f, AudioRolloffMode::Logarithmic, 20.f, 0.2f},
                        Case{1.f, AudioRolloffMode::Logarithmic, 500.f, 0.08f},
                        Case{1.f, AudioRolloffMode::Linear, 27.5f, 0.4f},
                        Case{1.f, AudioRolloffMode::Linear, 60.f, 0.f},
                        Case{0.5f, AudioRolloffMode::Linear, 60.f, 0.4f}}) {
    AudioWorld w;
    SceneObject* ears = w.engine.CreateObject("Camera");
    ears->AddComponent<AudioListener>();
    ears->transform().SetPosition({10, 0, 0});
    AudioSource* s = w.Source(5.f, {10, 0, c.distance});
    s->volume = 0.8f;
    s->spatialBlend = c.blend;
    s->minDistance = 5.f;
    s->maxDistance = 50.f;
    s->rolloffMode = c.rolloff;
    s->dopplerLevel = 0.f;
    s->Play();
    w.Frames(1);
    EXPECT_NEAR(s->currentGain(), c.gain, 1e-4f) << c.blend << " at " << c.distance;
    if (c.blend == 1.f) {
      EXPECT_GT(s->currentRelativePosition().z, 0.f);  // ahead of the listener
    }
    w.system->SetGlobalVolume(0.f);
    w.Frames(1);
    EXPECT_FLOAT_EQ(s->currentGain(), 0.f);
    w.system->SetGlobalVolume(1.f);
    s->mute = true;
    w.Frames(1);
    EXPECT_FLOAT_EQ(s->currentGain(), 0.f);
  }
}

TEST(AudioSource, ApproachingSoundRisesInPitch) {
  AudioWorld w;
  w.engine.CreateObject("Camera")->AddComponent<AudioListener>();
  AudioSource* s = w.Source(10.f, {0, 0, 100});
  s->spatialBlend = 1.f;
  s->Play();
  w.Frames(1);
  s->transform().SetPosition({0, 0, 96});  // 40 units per second towards the listener
  w.Frames(1);
  EXPECT_NEAR(s->currentPitch(), 343.f / (343.f - 40.f), 1e-3f);
  s->transform().SetPosition({0, 0, 100});
  w.Frames(1);
  EXPECT_NEAR(s->currentPitch(), 343.f / (343.f + 40.f), 1e-3f);
}

// With a device asked for, the system opens one or falls back to silence; either
// way a source keeps the same state and timing.
TEST(AudioSystem, DeviceOrFallbackKeepsTiming) {
  EngineConfig config = AudioWorld::Config();
  Engine engine(std::move(config));
  RegisterAudioTypes();
  AudioSystem& system = InstallAudio(engine, false);
  EXPECT_EQ(&InstallAudio(engine, true), &system);  // installed once
  auto* s = engine.CreateObject("Sound")->AddComponent<AudioSource>();
  s->clip = AudioWorld::Clip(0.25f);
  s->Play();
  s->PlayOneShot(AudioWorld::Clip(0.1f));
  for (int i = 0; i < 4; ++i) engine.RunFrame(0.1);  // the start frame, then 0.3 s
  EXPECT_FALSE(s->isPlaying());
  s->loop = true;
  s->Play();
  engine.RunFrame(0.1);
  EXPECT_TRUE(s->isPlaying());
}

// The shipped clips load by content path and are named after their file.
TEST(AudioClip, ShippedClipsLoadFromContent) {
  AudioWorld w;
  for (const char* path : {"sounds/engine.wav", "sounds/coin.wav", "sounds/ambient_ocean.wav"}) {
    auto clip = w.engine.assets().TryLoad<AudioClip>(path);
    ASSERT_TRUE(clip) << path;
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GT(clip->length(), 0.f);
  }
  EXPECT_EQ(w.engine.assets().TryLoad<AudioClip>("sounds/coin.wav")->name(), "coin");
  EXPECT_FALSE(w.engine.assets().TryLoad<AudioClip>("sounds/missing.wav"));
}

}  // namespace
}  // namespace rampline::engine::audio
