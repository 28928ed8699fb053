#pragma once
// A bar of 20 segments showing the upgrades bought towards the next car, with the
// car's picture at its end; when the bar is full it gives way to the next-level
// list. It draws itself only when its scene calls CreateBars and then UpdateBars.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Sprite.h"

namespace rampline::engine::ui {
class Image;
class RectTransform;
}  // namespace rampline::engine::ui

namespace rampline::game {

class UnlockBarScript : public engine::Component {
 public:
  static constexpr int barsCount = 20;

  engine::Handle<engine::SceneObject> upgradesBarObject;  // the segments are laid out here
  engine::Handle<engine::SceneObject> nextLevelList;
  engine::Handle<engine::ui::Image> _nextLevelCarImage;
  engine::Handle<engine::ui::RectTransform> _nextLevelButton;
  std::vector<std::shared_ptr<engine::ui::Sprite>> CarVariants;  // 4 car pictures
  std::shared_ptr<engine::ui::Sprite> textureON;
  std::shared_ptr<engine::ui::Sprite> textureOFF;
  std::shared_ptr<engine::ui::Sprite> textureSemiFilled;
  std::shared_ptr<engine::ui::Sprite> textureFilling;
  int _stageId = 0;
  int _spriteId = 0;
  int _nextToLightUp = 0;

  // Leaves _stageId as it is.
  void Init(int stageId);
  void CreateBars(float barsFilled);
  int GetTotalUpgradeCount() const;
  int UpgradesToNextLevel() const;
  void UpdateBars();

  // What CreateBars made (tests, tools).
  const std::vector<engine::Handle<engine::ui::Image>>& bars() const { return _bars; }
  engine::ui::Image* fillOverlay() const { return _fill.get(); }

 private:
  static float SegmentX(int i) { return 46.f * static_cast<float>(i) - 584.f; }
  engine::ui::Image* MakeImage(const std::string& name,
                               const std::shared_ptr<engine::ui::Sprite>& sprite,
                               engine::Vec2 position, engine::Vec2 pivot);
  void PlaceFill(int segment, float amount);
  const std::shared_ptr<engine::ui::Sprite>& CarPicture() const;

  std::vector<engine::Handle<engine::ui::Image>> _bars;
  engine::Handle<engine::ui::Image> _fill;
};

}  // namespace rampline::game
