#pragma once
// A neon sign: switches the emission of one of its renderer's materials on a fixed
// beat, as a plain on/off blink, a three-step ramp, or a "broken" tube that
// flickers, sits dim, then burns bright in a cycle of 51 switches. Signs start at
// scattered moments drawn from the engine's decoration random stream.
#include <memory>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace rampline::engine::render {
class Material;
}

namespace rampline::game {

class CCNeonFlash : public engine::Component {
 public:
  enum class SwitchMode { simple = 0, multi = 1, broken = 2 };

  static constexpr float kFirstSwitchMin = 0.07f;  // seconds before the first switch
  static constexpr float kFirstSwitchMax = 0.95f;
  static constexpr int kBrokenCycle = 51;  // switches in one broken-tube cycle

  bool IsActive = false;
  engine::Color MaxBright{1.f, 1.f, 1.f, 1.f};
  float SwitchTime = 0.1f;  // seconds between switches (scaled time)
  SwitchMode SwitchModes = SwitchMode::simple;
  int MatId = 1;  // material slot of the object's renderer
  int mode = 0;
  int count = 0;
  // Shared with the renderer: a slot replaced later cannot leave this dangling.
  std::shared_ptr<engine::render::Material> _Material;

  void OnFirstFrame() override;
  void OnFrame() override;
  void ColorSwitch();

  // Seconds from start to the first switch; negative when the sign never switches.
  float firstSwitchDelay() const { return firstDelay_; }

 private:
  void Emit(const engine::Color& c);
  float firstDelay_ = -1.f;
  float untilNext_ = 0.f;
  bool running_ = false;
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::CCNeonFlash::SwitchMode> {
  static constexpr std::array<std::pair<const char*, game::CCNeonFlash::SwitchMode>, 3> kNames{{
      {"simple", game::CCNeonFlash::SwitchMode::simple},
      {"multi", game::CCNeonFlash::SwitchMode::multi},
      {"broken", game::CCNeonFlash::SwitchMode::broken},
  }};
};
}  // namespace rampline::engine
