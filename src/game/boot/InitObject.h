#pragma once
// The boot object of the boot scene: restores the display language, brings up the
// application service, converts old saves and loads the course scene of the
// player's stage.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace rampline::engine {
class PreferenceStore;
}

namespace rampline::game {

class InitObject : public engine::Component {
 public:
  void OnFirstFrame() override;

  // Converts saves of the first format (stored "Version" 0) once.
  static void SaveConverter();
  static void SaveConverter(engine::PreferenceStore& prefs);

 private:
  engine::Routine Boot();
};

}  // namespace rampline::game
