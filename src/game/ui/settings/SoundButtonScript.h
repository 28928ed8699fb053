#pragma once
// The settings screen's sound switch: shows the face that matches the "Sound"
// preference and flips it on a press. Every sound of the game checks the same key.
#include "engine/Component.h"
#include "engine/Object.h"

namespace rampline::game {

class SoundButtonScript : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> soundOn;   // face shown while sound plays
  engine::Handle<engine::SceneObject> soundOff;  // face shown while it is off

  void OnFirstFrame() override;
  void SwitchSound();
  // Which face is up: true for "on" (the authored state unless "Sound" is 0).
  bool ShowsSoundOn() const;
};

}  // namespace rampline::game
