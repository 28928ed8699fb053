/*
 * Converts upgrade progress into a fractional number of segments and draws it as full, partial and
 * empty sprites. CreateBars builds the images from the number its caller passes; UpdateBars later
 * derives the number from the saved levels and changes only the segment where progress now stands.
 * The two share _nextToLightUp, the index of the first segment not fully lit, and one fill overlay
 * that PlaceFill moves about. CreateBars has to run first, because UpdateBars works on the images
 * it stored.
 */
#include "game/ui/UnlockBarScript.h"

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {
namespace {

using engine::ui::Image;
using engine::ui::RectTransform;
using Keys = Constants::SaveKeys;

float WidthOf(const std::shared_ptr<engine::ui::Sprite>& sprite) {
  return sprite ? sprite->size().x : 0.f;
}

}  // namespace

void UnlockBarScript::Init(int /*stageId*/) {}

// An index outside CarVariants yields a static empty pointer, so the returned reference stays
// valid.
const std::shared_ptr<engine::ui::Sprite>& UnlockBarScript::CarPicture() const {
  static const std::shared_ptr<engine::ui::Sprite> none;
  if (_spriteId < 0 || static_cast<size_t>(_spriteId) >= CarVariants.size()) return none;
  return CarVariants[static_cast<size_t>(_spriteId)];
}

Image* UnlockBarScript::MakeImage(const std::string& name,
                                  const std::shared_ptr<engine::ui::Sprite>& sprite,
                                  engine::Vec2 position, engine::Vec2 pivot) {
  engine::SceneObject* parent = upgradesBarObject ? upgradesBarObject.get() : &sceneObject();
  engine::SceneObject* object = engine().CreateObject(name, parent);
  auto* rect = object->AddComponent<RectTransform>();
  rect->pivot = pivot;
  rect->anchoredPosition = position;
  auto* image = object->AddComponent<Image>();
  image->sprite = sprite;
  // Takes its size from the sprite, so the sprite must be set first.
  image->SetNativeSize();
  return image;
}

void UnlockBarScript::PlaceFill(int segment, float amount) {
  if (!_fill) return;
  auto* rect = _fill->sceneObject().GetComponent<RectTransform>();
  const float fillWidth = WidthOf(textureFilling);
  // The overlay's pivot is its left edge, so shifting by half the full width lines it up with the
  // centred segment and it grows rightwards: with a 40-wide filling, amount 0.25 shows the left
  // 10.
  rect->anchoredPosition.x = SegmentX(segment) - fillWidth / 2.f;
  rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, amount * fillWidth);
  _fill->sceneObject().SetActive(true);
}

void UnlockBarScript::CreateBars(float barsFilled) {
  _bars.clear();
  _fill = MakeImage("fill", textureFilling, {0.f, 90.f}, {0.f, 0.5f});
  _fill->sceneObject().SetActive(false);
  for (int i = 0; i < barsCount; ++i) {
    std::shared_ptr<engine::ui::Sprite> sprite = textureOFF;
    // What is left for this segment: barsFilled 3.4 lights 0 to 2, gives segment 3 an overlay of
    // 0.4 and leaves the rest off. The small margins absorb float rounding.
    const float left = barsFilled - static_cast<float>(i);
    if (left >= 0.99999f) {
      sprite = textureON;
      _nextToLightUp = i + 1;
    } else if (left >= 0.00001f) {
      sprite = textureSemiFilled;
      PlaceFill(i, left);
    }
    _bars.emplace_back(
        MakeImage("bar" + std::to_string(i), sprite, {SegmentX(i), 90.f}, {0.5f, 0.5f}));
  }
  // Starts at the right edge of the last segment, whose centre is at 46 × 19 - 584 = 290.
  MakeImage("CarImage", CarPicture(), {SegmentX(barsCount - 1) + WidthOf(textureOFF) / 2.f, 131.f},
            {0.f, 0.5f});
}

int UnlockBarScript::GetTotalUpgradeCount() const {
  engine::PreferenceStore& prefs = engine().prefs();
  return SavedProgress::ReadInt(prefs, Keys::TiresLevel, 0) +
         SavedProgress::ReadInt(prefs, Keys::PowerLevel, 0) +
         SavedProgress::ReadInt(prefs, Keys::CashBonusLevel, 0);
}

int UnlockBarScript::UpgradesToNextLevel() const {
  // Integer division raises the target every second stage: stages 0 and 1 need one
  // UpgradesPerStage, 2 and 3 need two.
  return Constants::GameValues::UpgradesPerStage * (_stageId / 2 + 1);
}

void UnlockBarScript::UpdateBars() {
  const int needed = UpgradesToNextLevel();
  // Progress in segments: 10 upgrades of 40 needed give 5.0. A target of zero or less counts as no
  // progress.
  const float a = needed > 0 ? static_cast<float>(GetTotalUpgradeCount()) /
                                   static_cast<float>(needed) * static_cast<float>(barsCount)
                             : 0.f;
  if (a >= static_cast<float>(barsCount) - 0.00001f) {
    const auto& picture = CarPicture();
    float pictureWidth = 0.f;
    if (_nextLevelCarImage) {
      _nextLevelCarImage->sprite = picture;
      _nextLevelCarImage->SetNativeSize();
      if (auto* rect = _nextLevelCarImage->rectTransform()) pictureWidth = rect->width();
    }
    const float buttonWidth = _nextLevelButton ? _nextLevelButton->width() : 0.f;
    // Each item is offset by half the other's width plus half the gap, which centres the pair:
    // picture 200 and button 100 put the button at 125 and the picture at -75, 50 apart if both
    // pivots are central.
    if (_nextLevelButton) _nextLevelButton->anchoredPosition.x = (pictureWidth + 50.f) / 2.f;
    if (_nextLevelCarImage) {
      if (auto* rect = _nextLevelCarImage->rectTransform()) {
        rect->anchoredPosition.x = -(buttonWidth + 50.f) / 2.f;
      }
    }
    if (upgradesBarObject) upgradesBarObject->SetActive(false);
    if (nextLevelList) nextLevelList->SetActive(true);
    return;
  }
  auto barAt = [this](int i) -> Image* {
    return i >= 0 && static_cast<size_t>(i) < _bars.size() ? _bars[static_cast<size_t>(i)].get()
                                                           : nullptr;
  };
  // With _nextToLightUp at 3 and a at 4.3, segment 3 turns fully on, the index moves to 4 and the
  // overlay shows 0.3 there.
  if (a - 1.f >= static_cast<float>(_nextToLightUp)) {
    if (Image* bar = barAt(_nextToLightUp)) bar->sprite = textureON;
    ++_nextToLightUp;
  }
  if (a - static_cast<float>(_nextToLightUp) > 0.0001f) {
    PlaceFill(_nextToLightUp, a - static_cast<float>(_nextToLightUp));
    if (Image* bar = barAt(_nextToLightUp)) bar->sprite = textureSemiFilled;
  } else if (_fill) {
    _fill->sceneObject().SetActive(false);
  }
}

}  // namespace rampline::game
