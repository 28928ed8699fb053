/*
 * Creates sound-playing objects at run time, fills in their settings, starts or stops them and can
 * schedule their removal. The one-shot path checks the Sound preference, then calls the general
 * factory with no parent, zero distances and timed destruction; direct callers of the factory get
 * no preference check. The mute switch reads the same preference but acts on the whole mix. Each
 * entry point looks up the current engine first and gives up without one.
 */
#include "game/constants/GameAudioSource.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {
namespace {

constexpr const char* kAudioSourcesChild = "All Audio Sources";

std::string ClipName(const std::string& clip) {
  // "sounds/coin.wav" becomes "coin.wav", extension kept; a path without a slash comes back whole.
  const size_t slash = clip.find_last_of('/');
  return slash == std::string::npos ? clip : clip.substr(slash + 1);
}

}  // namespace

SoundSource* GameAudioSource::NewAudioSource(engine::SceneObject* go, const std::string& audioName,
                                             float minDistance, float maxDistance, float volume,
                                             const std::string& clip, bool loop, bool playNow,
                                             bool destroyAfterFinished) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return nullptr;
  engine::SceneObject* object = engine->CreateObject(audioName);
  if (go) {
    object->transform().SetPositionAndRotation(go->transform().position(),
                                               go->transform().rotation());
    object->SetParent(go, true);
  }
  // The settings go in before the source is enabled, as the engine enables it at once.
  SoundSource* source = object->AddComponent<SoundSource>();
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->volume = volume;
  source->clip = clip;
  source->loop = loop;
  source->dopplerLevel = 0.5f;
  // One non-zero distance is enough to make the source fully 3D: 5 and 50 give 1, 0 and 0 give 0.
  source->spatialBlend = (minDistance != 0.f || maxDistance != 0.f) ? 1.f : 0.f;
  source->playOnAwake = playNow;
  if (playNow) {
    source->Play();
  } else {
    source->Stop();
  }
  // The delay ignores `loop`, so a looping source with this flag also goes after one clip length.
  if (destroyAfterFinished) {
    // Sound plays on real time, also behind the frozen menus and end screen, so the
    // finished source goes after the clip's length in real time too.
    engine->Destroy(object, clip.empty() ? 0.f : SoundSource::ClipLength(clip), /*unscaled=*/true);
  }
  // The first sound on an object creates the holder child; later ones find it by name and share
  // it.
  if (go) {
    engine::SceneObject* holder = go->Find(kAudioSourcesChild);
    if (!holder) {
      holder = engine->CreateObject(kAudioSourcesChild, go);
    }
    object->SetParent(holder, false);
  }
  return source;
}

void GameAudioSource::PlayOneShot2D(const std::string& clip, float volume) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine || clip.empty()) return;
  // A preference never stored reads as 1, so sound is on by default.
  if (SavedProgress::ReadInt(engine->prefs(), Constants::SaveKeys::Sound, 1) != 1) return;
  NewAudioSource(nullptr, ClipName(clip), 0.f, 0.f, volume, clip, false, true, true);
}

void GameAudioSource::ApplySoundSwitch() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  auto* audio = engine::audio::AudioSystem::Of(*engine);
  if (!audio) return;
  audio->SetMuted(SavedProgress::ReadInt(engine->prefs(), Constants::SaveKeys::Sound, 1) != 1);
}

}  // namespace rampline::game
