/*
 * Checks which car a level gives the player and where that car is put. The car lists are written
 * into the controller's JSON and a car number is stored before the level loads; the controller
 * then picks a variant from the stage and an index from the stored number, and CreateCar builds
 * the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/BlinkScript.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class CarChoiceTest : public LevelTest {
 protected:
  // Writes one list per variant, with n references to the same template. An empty argument leaves
  // no variants, while a 0 leaves a variant without cars.
  void UseCars(const std::vector<size_t>& perVariant) {
    controller["carPrefabs"] = Json::array();
    for (size_t n : perVariant) {
      Json cars = Json::array();
      for (size_t i = 0; i < n; ++i) cars.push_back("templates/car");
      controller["carPrefabs"].push_back({{"gameObjects", cars}});
    }
    controller["BlinkPrefab"] = "templates/blink";
  }
};

TEST_F(CarChoiceTest, IndexStaysInsideTheVariantsCarList) {
  struct Case {
    std::vector<size_t> variants;
    int stage;
    int stored;
    int variant;
    int index;
  };
  // The last car of a list belongs to bonus stages: with four cars, stage 1 gets index 3, while
  // stage 0 clamps a stored 7 to 2 and -3 to 0. A single car serves both kinds, and -1 means there
  // is no car.
  const Case cases[] = {
      {{4, 4}, 0, 1, 0, 1},  {{4, 4}, 0, 7, 0, 2}, {{4, 4}, 0, -3, 0, 0}, {{4, 4}, 1, 0, 0, 3},
      {{4, 4}, 12, 2, 1, 2}, {{3}, 12, 0, 0, 0},   {{1}, 0, 5, 0, 0},     {{1}, 1, 0, 0, 0},
      {{}, 12, 2, 0, -1},    {{0}, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " stored " << c.stored
                                      << " variants " << c.variants.size());
    UseCars(c.variants);
    MakeEngine({{"StageId", c.stage}});
    engine->prefs().SetInt(
        Constants::SaveKeys::GetCurrentCarSaveKey(Constants::GetSceneName(c.stage), c.variant),
        c.stored);
    GameControllerScript* gc = LoadLevel();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->GetCarVariant(), c.variant);
    EXPECT_EQ(gc->ChooseCarIndex(), c.index);
    gc->CreateCar(c.stage);
    EXPECT_EQ(static_cast<bool>(gc->_car), c.index >= 0);
    if (c.index >= 0) {
      EXPECT_EQ(gc->GetCarId(), c.index);
    }
  }
}

TEST_F(CarChoiceTest, BaseCarCreationPlacesTheCarAndItsBlinkEffect) {
  UseCars({3});
  MakeEngine();
  GameControllerScript* gc = LoadLevel();
  gc->CreateCar(0);
  ASSERT_TRUE(gc->_car);
  const engine::Vec3 at = gc->_car->transform().position();
  EXPECT_FLOAT_EQ(at.y, 0.1f);
  EXPECT_FLOAT_EQ(at.z, 8.5f);
  // A half turn may read back as 180 or -180, so only the size is compared.
  EXPECT_NEAR(std::abs(gc->_car->transform().eulerAngles().y), 180.f, 0.01f);  // template rotation
  ASSERT_TRUE(gc->blink);
  EXPECT_EQ(gc->blink->sceneObject().parent(), gc->_car.get());
  EXPECT_FLOAT_EQ(gc->blink->transform().position().y, 1.1f);
}

}  // namespace
}  // namespace rampline::game::testing
