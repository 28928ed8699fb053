#pragma once
// One button of the end screen's car grid: the car in colour when it is owned,
// greyed with a video symbol when it was reached on the course but not claimed,
// greyed with a lock otherwise. A press chooses an owned car for the next attempt
// or claims a reached one with a rewarded video.
#include <memory>
#include <vector>

#include "app/AdTypes.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Sprite.h"

namespace rampline::engine::ui {
class Image;
}  // namespace rampline::engine::ui

namespace rampline::game {

class UIController;

class ChangeCarButton : public engine::Component {
 public:
  enum class ButtonState { Unlocked = 0, AdUnlock = 1, Locked = 2 };

  struct Sprites {
    std::shared_ptr<engine::ui::Sprite> on;   // coloured
    std::shared_ptr<engine::ui::Sprite> off;  // greyed
  };
  struct CarSprites {
    std::vector<Sprites> spritesByCarId;
  };
  struct VariantSprites {
    std::vector<CarSprites> spritesByVariant;
  };

  // One entry per course scene (by scene index), then by car variant and car.
  std::vector<VariantSprites> spritesByLevelCarAndVariant;
  engine::Handle<engine::ui::Image> GrayCar;
  engine::Handle<engine::ui::Image> ColorCar;
  engine::Handle<engine::SceneObject> Lock;
  engine::Handle<engine::SceneObject> AdIcon;
  engine::Handle<engine::SceneObject> CarChosen;
  ButtonState state = ButtonState::Locked;
  engine::Handle<UIController> _uiController;
  int _id = 0;
  int _level = 0;  // stage position in the cycle
  int _variant = 0;

  void Init(int id, int level, int variant, UIController* uiController);
  void OnClick();
  void OnAdEnd(app::VideoResult result);
  void SetCarUnlocked();
  void SetCarAdUnlock();
  void SetCarLocked();
  void DisableChosen();

 private:
  void Apply(ButtonState newState, bool gray, bool lock, bool adIcon, bool interactable);
  void ChooseThisCar();
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct FieldCodec<game::ChangeCarButton::Sprites> : StructCodec<game::ChangeCarButton::Sprites> {
  static void Describe(StructFields<game::ChangeCarButton::Sprites>& f) {
    f.Field("on", &game::ChangeCarButton::Sprites::on)
        .Field("off", &game::ChangeCarButton::Sprites::off);
  }
};
template <>
struct FieldCodec<game::ChangeCarButton::CarSprites>
    : StructCodec<game::ChangeCarButton::CarSprites> {
  static void Describe(StructFields<game::ChangeCarButton::CarSprites>& f) {
    f.Field("spritesByCarId", &game::ChangeCarButton::CarSprites::spritesByCarId);
  }
};
template <>
struct FieldCodec<game::ChangeCarButton::VariantSprites>
    : StructCodec<game::ChangeCarButton::VariantSprites> {
  static void Describe(StructFields<game::ChangeCarButton::VariantSprites>& f) {
    f.Field("spritesByVariant", &game::ChangeCarButton::VariantSprites::spritesByVariant);
  }
};
template <>
struct EnumNames<game::ChangeCarButton::ButtonState> {
  static constexpr std::array<std::pair<const char*, game::ChangeCarButton::ButtonState>, 3> kNames{
      {
          {"Unlocked", game::ChangeCarButton::ButtonState::Unlocked},
          {"AdUnlock", game::ChangeCarButton::ButtonState::AdUnlock},
          {"Locked", game::ChangeCarButton::ButtonState::Locked},
      }};
};
}  // namespace rampline::engine
