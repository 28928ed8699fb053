/*
 * Checks which car a level picks from the controller's lists and how that car is placed. A stage
 * gives a variant, the variant gives a car list, and the stored choice for that scene and variant
 * gives an index, which is then limited to what the list holds. CreateCar turns the index into an
 * object, or falls back when the template is missing. The lists go into the controller's JSON
 * before the level is loaded, and the stored choice goes into the preferences, also before
 * loading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/BlinkScript.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class CarChoiceTest : public LevelTest {
 protected:
  // Builds one car list per entry, so {4, 4} means two variants of four cars. An entry of 0 gives
  // a variant with an empty list, which is different from having no variants.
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
  // With four cars a normal stage reaches only indices 0 to 2: a stored 7 becomes 2 and -3 becomes
  // 0. Bonus stage 1 takes the last car, 3, though 0 is stored. A list of one gives 0 on both
  // kinds of stage, and an empty list or no variants gives -1, meaning no car.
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
    // The choice is stored under the variant the stage is expected to use, so reading another
    // variant's key would miss it.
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

// A car list with holes: the chosen car missing is one error line naming the controller, and
// the first car that is there drives instead; with none there, no car.
TEST_F(CarChoiceTest, MissingCarTemplateIsAContentErrorWithAFallback) {
  struct Case {
    Json cars;
    int stored;
    int driven;  // -1: no car
  };
  // In the first row index 1 is a hole, so car 0 drives. In the second, 0 is the hole and the
  // search moves on to 1. Each stored value is within the normal stage's limit, so it is the hole
  // and not the limit that changes the car.
  const Case cases[] = {
      {Json::array({"templates/car", nullptr, "templates/car"}), 1, 0},
      {Json::array({nullptr, "templates/car", "templates/car"}), 0, 1},
      {Json::array({nullptr, nullptr}), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cars.dump());
    controller["carPrefabs"] = Json::array({{{"gameObjects", c.cars}}});
    MakeEngine();
    engine->prefs().SetInt(Constants::SaveKeys::GetCurrentCarSaveKey(Constants::GetSceneName(0), 0),
                           c.stored);
    GameControllerScript* gc = LoadLevel();
    ASSERT_NE(gc, nullptr);
    // Drops anything reported while loading, so the count below covers CreateCar alone.
    errors.clear();
    gc->CreateCar(0);
    EXPECT_EQ(static_cast<bool>(gc->_car), c.driven >= 0);
    if (c.driven >= 0) {
      EXPECT_EQ(gc->GetCarId(), c.driven);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GameController"), std::string::npos) << errors[0];
    // The message names the car that was chosen, not the one that drives instead.
    EXPECT_NE(errors[0].find("car template " + std::to_string(c.stored)), std::string::npos)
        << errors[0];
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
  // Compared without sign because 180 and -180 degrees are the same rotation.
  EXPECT_NEAR(std::abs(gc->_car->transform().eulerAngles().y), 180.f, 0.01f);  // template rotation
  ASSERT_TRUE(gc->blink);
  EXPECT_EQ(gc->blink->sceneObject().parent(), gc->_car.get());
  // One unit above the car's own height of 0.1.
  EXPECT_FLOAT_EQ(gc->blink->transform().position().y, 1.1f);
}

}  // namespace
}  // namespace rampline::game::testing
