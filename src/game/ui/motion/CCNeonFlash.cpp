#include "game/ui/motion/CCNeonFlash.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/render/MeshRenderer.h"

namespace rampline::game {
namespace {

engine::Color Half(const engine::Color& c) { return {c.r / 2.f, c.g / 2.f, c.b / 2.f, c.a / 2.f}; }
const engine::Color kBlack{0.f, 0.f, 0.f, 1.f};

}  // namespace

void CCNeonFlash::OnFirstFrame() {
  if (!IsActive) return;
  auto* renderer = sceneObject().GetComponent<engine::render::MeshRenderer>();
  // A slot the renderer does not have would grow its material list with a default
  // material; the sign stays dark instead.
  if (!renderer || MatId < 0 || static_cast<size_t>(MatId) >= renderer->materials.size()) {
    engine::EngineLog::Warning("CCNeonFlash: '" + sceneObject().Path() + "' has no material " +
                               std::to_string(MatId) + "; the sign stays dark");
    return;
  }
  renderer->material(static_cast<size_t>(MatId));  // this sign's own copy of the slot
  _Material = renderer->materials[static_cast<size_t>(MatId)];
  // Drawn from the decoration stream, so signs start out of step yet the same seed
  // gives the same city, and the level's own draws are untouched.
  firstDelay_ = engine().decorationRandom().Range(kFirstSwitchMin, kFirstSwitchMax);
  untilNext_ = firstDelay_;
  running_ = true;
}

void CCNeonFlash::OnFrame() {
  if (!running_) return;
  untilNext_ -= engine().time().deltaTime();
  // A long frame may owe more than one switch; the beat keeps its phase.
  while (untilNext_ <= 0.f) {
    ColorSwitch();
    untilNext_ += SwitchTime > 0.f ? SwitchTime : engine::Time::kMaximumDeltaTime;
  }
}

void CCNeonFlash::Emit(const engine::Color& c) {
  if (_Material) _Material->SetEmissionColor(c);
}

void CCNeonFlash::ColorSwitch() {
  auto multi = [this] {
    mode = (mode + 1) % 3;
    Emit(mode == 1 ? Half(MaxBright) : mode == 2 ? MaxBright : kBlack);
  };
  switch (SwitchModes) {
    case SwitchMode::simple:
      mode = mode == 0 ? 1 : 0;
      Emit(mode == 1 ? MaxBright : kBlack);
      break;
    case SwitchMode::multi:
      multi();
      break;
    case SwitchMode::broken:
      if (count <= 9) {
        multi();
      } else if (count <= 19) {
        Emit(Half(MaxBright));
      } else {
        Emit(MaxBright);
      }
      count = count >= kBrokenCycle - 1 ? 0 : count + 1;
      break;
  }
}

}  // namespace rampline::game
