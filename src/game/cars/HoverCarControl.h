#pragma once
// The car of the cyberpunk level: a body held above the ground by spring-like
// lift at its hover points, pushed forward while the screen is held and turned
// by dragging. Both upgrade tracks raise its thrust. It finds its own take-off
// (most hover points lose the ground while it is high) and landing, and reports
// both to the level.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/InputType.h"

namespace rampline::game {

class HoverCarControl : public BaseCarController {
 public:
  static constexpr float kTakeOffHeight = 8.f;
  static constexpr int kTakeOffMissingPoints = 3;  // more than this off the ground

  InputType inputType = InputType::PC;
  engine::Handle<engine::physics::Rigidbody> _body;
  float _deadZone = 0.1f;
  float hoverForce = 9.f;
  float hoverHeight = 2.f;
  std::vector<engine::Handle<engine::SceneObject>> hoverPoints;
  float baseForwardAcl = 100.f;
  float _forwardAcl = 100.f;
  float backwardAcl = 25.f;
  float _currThrust = 0.f;
  float turnStrength = 10.f;
  float _currTurn = 0.f;
  float _aclAxis = 0.f;
  float _turnAxis = 0.f;
  float upgradeStep = 207.f;
  bool isPlayer = true;
  int _layerMask = -1;
  engine::Vec2 _touchStartPoint{0.f, 0.f};
  bool _touchStarted = false;
  int _leftGroundHoverPoints = 0;
  bool _finishPhase = false;
  bool _grounded = true;
  bool _steeringEnabled = true;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const engine::Contact& collision) override;

  // Called by the cyberpunk level when the run starts.
  void ApplyUpgrades();

 private:
  void ReadInput();
  void Hover();
  void TakeOffAndLanding();
};

}  // namespace rampline::game
