// Content registration of the cars and cameras.
#include "engine/ComponentRegistry.h"
#include "game/cameras/CameraSimpleOrbit.h"
#include "game/cameras/HoverFollowCam.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/BoostCarController.h"
#include "game/cars/HoverCarControl.h"
#include "game/cars/LaunchCarController.h"
#include "game/cars/PlayerMove.h"
#include "game/cars/RampCarController.h"
#include "game/cars/SimpleCarController.h"
#include "game/constants/SoundSource.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {

using engine::ComponentRegistry;

// Registers what every car shares: sound sources and clips, the engine pitch range and the link to
// the level. The other car types name this one in Inherits instead of repeating its fields.
void RegisterBase() {
  using B = BaseCarController;
  // Each string is the name content uses and each member pointer is where the value lives. A
  // member can be renamed in C++ freely as long as its string stays, but changing a string cuts
  // off content written with the old one.
  ComponentRegistry::Global()
      .Register<B>("BaseCarController")
      .Field("engineSource", &B::engineSource)
      .Field("engineClip", &B::engineClip)
      .Field("crashClipSource", &B::crashClipSource)
      .Field("crashClip", &B::crashClip)
      .Field("windClipSource", &B::windClipSource)
      .Field("windClip", &B::windClip)
      .Field("engineStartSource", &B::engineStartSource)
      .Field("engineStartClip", &B::engineStartClip)
      .Field("nosClipSource", &B::nosClipSource)
      .Field("nosClip", &B::nosClip)
      .Field("asphaltSource", &B::asphaltSource)
      .Field("asphaltClip", &B::asphaltClip)
      .Field("minEngineSoundPitch", &B::minEngineSoundPitch)
      .Field("maxEngineSoundPitch", &B::maxEngineSoundPitch)
      .Field("gameController", &B::gameController)
      .Method("StartLevel", &B::StartLevel)
      .Method("SetIsControllable", &B::SetIsControllable)
      .Method("SetLeftGround", &B::SetLeftGround);
}

// The fields both launch cars read from their templates.
template <class C>
engine::TypeBuilder<C>& LaunchCarFields(engine::TypeBuilder<C>& type) {
  using L = LaunchCarController;
  // LaunchCarController has a pure virtual BoostForce and is not registered as a type, so its
  // fields are added to each concrete car here. Pointers to its members work for C because C
  // derives from it. The word "template" is required since the builder's type depends on C.
  // Running state such as motorInput, _useBoost and isCrashed is left out, so it starts from the
  // defaults in the class.
  return type.template Inherits<BaseCarController>()
      .Field("inputType", &L::inputType)
      .Field("rigid", &L::rigid)
      .Field("COM", &L::COM)
      .Field("wheels", &L::wheels)
      .Field("motorTorque", &L::motorTorque)
      .Field("boostTorque", &L::boostTorque)
      .Field("brakeTorque", &L::brakeTorque)
      .Field("boostTime", &L::boostTime)
      .Field("boostParticles", &L::boostParticles);
}

void RegisterBoostCar() {
  using C = BoostCarController;
  // Held in a named variable because LaunchCarFields takes the builder by non-const reference,
  // which cannot bind to a temporary.
  auto type = ComponentRegistry::Global().Register<C>("BoostCarController");
  // The shared fields come back as the same builder, so the boost car's own two upgrade steps
  // continue the chain. MotorTorqueAt and BoostForceAt multiply these steps by the upgrade levels.
  LaunchCarFields(type)
      .Field("motorTorqueUpgrade", &C::motorTorqueUpgrade)
      .Field("boostTorqueUpgrade", &C::boostTorqueUpgrade);
}

void RegisterRampCar() {
  auto type = ComponentRegistry::Global().Register<RampCarController>("RampCarController");
  // This car adds nothing of its own; a field meant for both launch cars belongs in
  // LaunchCarFields, one for this car alone goes here.
  LaunchCarFields(type);
}

void RegisterSteeredCar() {
  using C = SimpleCarController;
  // This car is not a launch car: it inherits the base entry directly and names its wheels one by
  // one instead of using the wheels list. A change to LaunchCarFields therefore does not reach it.
  ComponentRegistry::Global()
      .Register<C>("SimpleCarController")
      .Inherits<BaseCarController>()
      .Field("inputType", &C::inputType)
      .Field("additionalWheelPairs", &C::additionalWheelPairs)
      .Field("transmission", &C::transmission)
      .Field("frontDriverW", &C::frontDriverW)
      .Field("frontPassengerW", &C::frontPassengerW)
      .Field("rearDriverW", &C::rearDriverW)
      .Field("rearPassengerW", &C::rearPassengerW)
      .Field("frontDriverT", &C::frontDriverT)
      .Field("frontPassengerT", &C::frontPassengerT)
      .Field("rearDriverT", &C::rearDriverT)
      .Field("rearPassengerT", &C::rearPassengerT)
      .Field("maxSteerAngle", &C::maxSteerAngle)
      .Field("breakForce", &C::breakForce)
      .Field("baseMotorForce", &C::baseMotorForce)
      .Field("motorForceUpgrade", &C::motorForceUpgrade)
      .Field("baseStiffness", &C::baseStiffness)
      .Field("groundCollider", &C::groundCollider)
      .Method("ApplyUpgrades", &C::ApplyUpgrades);
}

void RegisterHoverCar() {
  using C = HoverCarControl;
  // _forwardAcl is not listed because ApplyUpgrades works it out from baseForwardAcl and
  // upgradeStep, so content tunes those two. _deadZone is not listed either and keeps its default
  // of 0.1.
  ComponentRegistry::Global()
      .Register<C>("HoverCarControl")
      .Inherits<BaseCarController>()
      .Field("inputType", &C::inputType)
      .Field("hoverForce", &C::hoverForce)
      .Field("hoverHeight", &C::hoverHeight)
      .Field("hoverPoints", &C::hoverPoints)
      .Field("baseForwardAcl", &C::baseForwardAcl)
      .Field("backwardAcl", &C::backwardAcl)
      .Field("turnStrength", &C::turnStrength)
      .Field("upgradeStep", &C::upgradeStep)
      .Field("isPlayer", &C::isPlayer)
      .Method("ApplyUpgrades", &C::ApplyUpgrades);
}

void RegisterViewerAndCameras() {
  using P = PlayerMove;
  // The types in this function do not inherit the base car entry, so each lists every field it
  // takes from content.
  ComponentRegistry::Global()
      .Register<P>("PlayerMove")
      .Field("sensitivity", &P::sensitivity)
      .Field("smoothing", &P::smoothing)
      .Field("cam", &P::cam)
      .Field("walkSpeed", &P::walkSpeed)
      .Field("runSpeed", &P::runSpeed)
      .Field("strafingSpeed", &P::strafingSpeed)
      .Field("movementSpeed", &P::movementSpeed);
  using C = CameraSimpleOrbit;
  ComponentRegistry::Global()
      .Register<C>("CameraSimpleOrbit")
      .Field("camLock", &C::camLock)
      .Field("FollowedObject", &C::FollowedObject)
      .Field("xSpeed", &C::xSpeed)
      .Field("ySpeed", &C::ySpeed)
      .Field("scrollSpeed", &C::scrollSpeed)
      .Field("yMax", &C::yMax)
      .Field("yMin", &C::yMin)
      .Field("closeDist", &C::closeDist)
      .Field("farDist", &C::farDist)
      .Field("rotationLerpSpeed", &C::rotationLerpSpeed)
      .Field("distanceLerpSpeed", &C::distanceLerpSpeed)
      .Field("targetHeight", &C::targetHeight)
      .Field("CameraAnchor", &C::CameraAnchor)
      .Field("Cam", &C::Cam)
      .Field("gameController", &C::gameController);
  // Registered without fields, so content can name the type but sets no values on it through this
  // entry.
  ComponentRegistry::Global().Register<HoverFollowCam>("HoverFollowCam");
}

}  // namespace

void RegisterCarTypes() {
  // The base goes first, so its entry exists before the car types refer to it.
  RegisterBase();
  RegisterBoostCar();
  RegisterRampCar();
  RegisterSteeredCar();
  RegisterHoverCar();
  RegisterViewerAndCameras();
}

}  // namespace rampline::game
