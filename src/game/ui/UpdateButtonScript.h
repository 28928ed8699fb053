#pragma once
// One upgrade button of the main menu, bound to one upgrade track (a preference
// key). A press buys the track's next level with cash, or offers a video for it
// when the cash does not reach; the button shows the displayed level as a counter
// and a row of bars, and flashes when a row is completed. The level reads its
// price to size the offline earnings.
#include <string>
#include <vector>

#include "app/AdTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::engine::ui {
class Text;
class Image;
}  // namespace rampline::engine::ui

namespace rampline::game {

class UIController;

class UpdateButtonScript : public engine::Component {
 public:
  static constexpr float StartShineTime = 0.3f;

  std::string UpgradeKey;  // the price level's key; "Shown" + key is the displayed level
  std::vector<engine::Handle<engine::SceneObject>> UpgradeBars;
  engine::Handle<engine::ui::Text> LevelCounter;
  engine::Handle<engine::ui::Image> ShineOverlay;
  engine::Handle<UIController> uiController;  // set by Init
  float ShineTime = 0.f;
  bool upgraded = false;

  // The price of a level bought at price level `level`: 225 × level + 300.
  // Computed in 64 bits and held at int's top, so no level can make a price wrap.
  static int PriceForLevel(int level);
  // Price of the next level from the stored price level.
  int CalculatePrice() const;
  std::string ShownKey() const { return "Shown" + UpgradeKey; }

  void Init(UIController* ui);
  // First display at scene start: bars, price text, and the video face when the
  // cash does not reach.
  void FirstUpdate();
  // Refresh after cash or levels changed (the price text is left as it is).
  void UpdateButton();
  void BuyUpgrade();
  void UpgradeForAd(app::VideoResult result);
  void UpdateBars(int level);
  void Shine() { ShineTime = StartShineTime; }

  void OnFrame() override;

 private:
  engine::SceneObject* Face(const char* path) const;
  void SetPriceText(int price, bool greyed);
};

}  // namespace rampline::game
