// Registers the settings screen's parts, the screen-edge helpers and the
// decorative motion components.
#include "engine/ComponentRegistry.h"
#include "engine/render/Light.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/motion/ArrowScript.h"
#include "game/ui/motion/BlinkingLight.h"
#include "game/ui/motion/CCNeonFlash.h"
#include "game/ui/motion/MovingInCircles.h"
#include "game/ui/motion/PulsingScript.h"
#include "game/ui/motion/Rotators.h"
#include "game/ui/motion/ScalingScript.h"
#include "game/ui/motion/SpriteBlink.h"
#include "game/ui/motion/TovikWave.h"
#include "game/ui/settings/ChangeLanguageButtonScript.h"
#include "game/ui/settings/IconWithTextCenter.h"
#include "game/ui/settings/LanguageScreenScript.h"
#include "game/ui/settings/PrivacyPolicyButton.h"
#include "game/ui/settings/ReadingDirectionMirror.h"
#include "game/ui/settings/SoundButtonScript.h"
#include "game/ui/settings/TopUINotchScript.h"

namespace rampline::game {
namespace {

using engine::ComponentRegistry;

// File-local, so its types become known only through RegisterSettingsAndMotionTypes below. As with
// the other UI types, the strings are the contract with content files and must not follow a C++
// rename by themselves.
void RegisterSettings() {
  auto& r = ComponentRegistry::Global();
  r.Register<SoundButtonScript>("SoundButtonScript")
      .Field("soundOn", &SoundButtonScript::soundOn)
      .Field("soundOff", &SoundButtonScript::soundOff)
      .Method("SwitchSound", &SoundButtonScript::SwitchSound);
  using L = ChangeLanguageButtonScript;
  // The language is a field, so one component type serves each language button and content tells
  // them apart.
  r.Register<L>("ChangeLanguageButtonScript")
      .Field("language", &L::language)
      .Field("_inactive", &L::_inactive)
      .Field("_active", &L::_active)
      .Method("OnClick", &L::OnClick);
  r.Register<LanguageScreenScript>("LanguageScreenScript")
      .Method("Show", &LanguageScreenScript::Show)
      .Method("Hide", &LanguageScreenScript::Hide);
  r.Register<PrivacyPolicyButton>("PrivacyPolicyButton")
      // "type" names the component itself in a content file.
      .Field("buttonType", &PrivacyPolicyButton::type)
      .Method("OnButtonClick", &PrivacyPolicyButton::OnButtonClick);
  // Nothing to tune on this type or the next one: the bare names let content attach them, and
  // their behaviour comes entirely from code.
  r.Register<TopUINotchScript>("TopUINotchScript");
  r.Register<ReadingDirectionMirror>("ReadingDirectionMirror");
  using I = IconWithTextCenter;
  // I::Text is a member of this component that happens to share its name with the toolkit's Text
  // type; the string follows the member. Align is published too, so the layout can be requested by
  // name as well as from code.
  r.Register<I>("IconWithTextCenter")
      .Field("centerPosition", &I::centerPosition)
      .Field("padding", &I::padding)
      .Field("iconOnRight", &I::iconOnRight)
      .Field("Text", &I::Text)
      .Method("Align", &I::Align);
}

// Publishes tuning values only. No motion type registers a method here, so content can adjust
// these components but cannot call them by name through these entries.
void RegisterMotion() {
  auto& r = ComponentRegistry::Global();
  r.Register<BlinkingLight>("BlinkingLight")
      .Field("light", &BlinkingLight::light)
      .Field("color1", &BlinkingLight::color1)
      .Field("color2", &BlinkingLight::color2)
      .Field("delay", &BlinkingLight::delay);
  r.Register<PulsingScript>("PulsingScript").Field("_speed", &PulsingScript::_speed);
  r.Register<SpriteBlink>("SpriteBlink")
      .Field("maxSize", &SpriteBlink::maxSize)
      .Field("startPhasePercent", &SpriteBlink::startPhasePercent)
      .Field("speed", &SpriteBlink::speed)
      .Field("startDirection", &SpriteBlink::startDirection);
  r.Register<CCNeonFlash>("CCNeonFlash")
      .Field("IsActive", &CCNeonFlash::IsActive)
      .Field("MaxBright", &CCNeonFlash::MaxBright)
      .Field("SwitchTime", &CCNeonFlash::SwitchTime)
      .Field("SwitchModes", &CCNeonFlash::SwitchModes)
      .Field("MatId", &CCNeonFlash::MatId);
  r.Register<ScalingScript>("ScalingScript");
  // Not to be confused with UIRotateObject further down: both have a rotationSpeed, but only this
  // one has a rotationDirection, so swapping the type name in content would leave that value
  // without a field.
  r.Register<RotateUIElement>("RotateUIElement")
      .Field("rotationSpeed", &RotateUIElement::rotationSpeed)
      .Field("rotationDirection", &RotateUIElement::rotationDirection);
  r.Register<MovingInCircles>("MovingInCircles")
      .Field("pivot", &MovingInCircles::pivot)
      .Field("speed", &MovingInCircles::speed)
      .Field("clockwise", &MovingInCircles::clockwise)
      .Field("oscillate", &MovingInCircles::oscillate);
  // Capitals are uneven within this one type, with lower-case x, y and z beside Speed and Rotate;
  // the strings repeat the members' spelling exactly.
  r.Register<TovikRotater>("TovikRotater")
      .Field("x", &TovikRotater::x)
      .Field("y", &TovikRotater::y)
      .Field("z", &TovikRotater::z)
      .Field("Speed", &TovikRotater::Speed)
      .Field("Rotate", &TovikRotater::Rotate);
  r.Register<TovikWave>("TovikWave")
      .Field("FrontWave", &TovikWave::FrontWave)
      .Field("SideWave", &TovikWave::SideWave);
  r.Register<UIRotateObject>("UIRotateObject")
      .Field("rotationSpeed", &UIRotateObject::rotationSpeed);
  // The underscores are part of the published names.
  r.Register<ArrowScript>("ArrowScript")
      .Field("_moveAmplitude", &ArrowScript::_moveAmplitude)
      .Field("_rotationSpeed", &ArrowScript::_rotationSpeed);
}

}  // namespace

// Called from RegisterGameUiTypes, which declares it by hand, so it needs external linkage and
// must stay outside the unnamed namespace. The two halves have no type in common, so their order
// does not matter.
void RegisterSettingsAndMotionTypes() {
  RegisterSettings();
  RegisterMotion();
}

}  // namespace rampline::game
