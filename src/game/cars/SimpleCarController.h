#pragma once
// The steered car that the base level controller's CreateCar and ApplyUpgrades
// expect: front-, rear- or four-wheel drive, driven and optionally steered by
// touch. Its power upgrade raises motor force, its tyre upgrade grip (with
// diminishing returns); a box test under the car finds take-off and landing,
// which it reports to the level.
#include <array>
#include <utility>
#include <vector>

#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/InputType.h"

namespace rampline::game {

// An extra wheel whose model follows its collider.
struct WheelPair {
  engine::Handle<engine::SceneObject> mesh;
  engine::Handle<engine::physics::WheelCollider> collider;
};

enum class Transmission { FourWheels = 0, Front = 1, Back = 2 };

class SimpleCarController : public BaseCarController {
 public:
  engine::Vec2 _touchStartPoint{0.f, 0.f};
  float m_horizontalInput = 0.f;
  float m_verticalInput = 0.f;
  float m_steeringAngle = 0.f;
  float _breaks = 0.f;
  float motorForce = 0.f;
  InputType inputType = InputType::PC;
  std::vector<WheelPair> additionalWheelPairs;
  Transmission transmission = Transmission::Front;
  engine::Handle<engine::physics::WheelCollider> frontDriverW, frontPassengerW, rearDriverW,
      rearPassengerW;
  engine::Handle<engine::SceneObject> frontDriverT, frontPassengerT, rearDriverT, rearPassengerT;
  float maxSteerAngle = 30.f;
  float breakForce = 10000.f;
  float baseMotorForce = 1000.f;
  float motorForceUpgrade = 150.f;
  float baseStiffness = 1.f;
  engine::Handle<engine::physics::BoxCollider> groundCollider;
  bool _finishBoxCast = false;
  bool _touchStarted = false;
  float topY = 0.f;
  bool falling = false;
  float highestVY = 0.f;
  bool steeringEnabled = true;

  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const engine::Contact& collision) override;

  // Called by the level at the start of a run.
  void ApplyUpgrades();
  float GetVY() const;
  float GetHighestVY() const { return highestVY; }
  float GetTopY() const { return topY; }
  bool IsFalling() const { return falling; }

  // Forward stiffness for a tyre level: the first level adds 0.1, each further
  // level 6 % less than the one before.
  static float StiffnessFor(float baseStiffness, int tiresLevel);

 private:
  std::array<engine::physics::WheelCollider*, 4> MainWheels() const;
  void ReadInput();
  void Steer();
  void Accelerate();
  void Brake();
  void UpdateWheelPoses();
  void GroundTest();
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::Transmission> {
  static constexpr std::array<std::pair<const char*, game::Transmission>, 3> kNames{{
      {"FourWheels", game::Transmission::FourWheels},
      {"Front", game::Transmission::Front},
      {"Back", game::Transmission::Back},
  }};
};
template <>
struct FieldCodec<game::WheelPair> : StructCodec<game::WheelPair> {
  static void Describe(StructFields<game::WheelPair>& f) {
    f.Field("mesh", &game::WheelPair::mesh).Field("collider", &game::WheelPair::collider);
  }
};
}  // namespace rampline::engine
