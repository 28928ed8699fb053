#pragma once
// The one function through which the game makes a sound: a 2D sound (no object,
// distances 0 and 0) or a 3D sound attached to an object (distances 5 and 50).
#include <string>

#include "game/constants/SoundSource.h"

namespace rampline::engine {
class SceneObject;
}

namespace rampline::game {

struct GameAudioSource {
  // Returns the new source; null when there is no engine.
  static SoundSource* NewAudioSource(engine::SceneObject* go, const std::string& audioName,
                                     float minDistance, float maxDistance, float volume,
                                     const std::string& clip, bool loop, bool playNow,
                                     bool destroyAfterFinished);
  // A 2D sound at `volume`, destroyed when done; nothing when the clip is missing or
  // the "Sound" preference is off.
  static void PlayOneShot2D(const std::string& clip, float volume);
  // Mutes the whole mix while the "Sound" preference is off and unmutes it when
  // on, so that no source (a loop already playing, a sound started elsewhere) is
  // heard with the switch off.
  static void ApplySoundSwitch();
};

}  // namespace rampline::game
