// Car-unlock markers: which ones the set-up removes, what breaking one writes and
// removes, and the still car model a marker shows.
#include <gtest/gtest.h>

#include "course_fixture.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/BaseCarController.h"
#include "game/course/NewCarUnlockScript.h"

namespace rampline::game::testing {
namespace {

using Json = nlohmann::json;

Json Marker(const std::string& name, int carId, bool last, const std::string& model = "") {
  Json script = {{"type", "NewCarUnlockScript"}, {"CarId", carId}, {"isLastUnlock", last}};
  if (!model.empty()) script["carModel"] = model;
  Json children = Json::array();
  for (const char* child : {"Text", "NEXT_CAR", "Glass"}) children.push_back({{"name", child}});
  children.push_back({{"name", "Fireworks"}, {"active", false}});
  return {{"name", name},
          {"components", Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, script})},
          {"children", children}};
}

class UnlockMarkers : public CourseFixture {
 protected:
  // A level with two markers listed in the controller: the marker's id in the
  // level is its 1-based place in that list.
  GameControllerScript* LoadLevel(int stage, const std::map<std::string, int>& prefs = {},
                                  const std::string& model = "") {
    std::map<std::string, int> all = prefs;
    all["StageId"] = stage;
    MakeEngine(all);
    LoadObjects(Json::array({
        {{"name", "GameController"},
         {"components",
          Json::array({{{"type", "GameControllerScript"}, {"carUnlockObjects", {"m1", "m2"}}}})}},
        [&] {
          Json m = Marker("Marker1", 1, false, model);
          m["id"] = "m1";
          return m;
        }(),
        [&] {
          Json m = Marker("Marker2", 2, true);
          m["id"] = "m2";
          return m;
        }(),
    }));
    Frame();
    Frame();
    return engine->FindObjectOfType<GameControllerScript>();
  }
};

TEST_F(UnlockMarkers, SetUpRemovesMarkersOfBonusLevelsOwnedCarsAndBrokenOnes) {
  // Stage 2 plays scene 1 ("CityStreet-Vertical") in car variant 0.
  struct Case {
    const char* what;
    int stage;
    std::map<std::string, int> prefs;
    bool firstStays;
  };
  const Case cases[] = {
      {"normal level", 2, {}, true},
      {"bonus level", 3, {}, false},
      {"car owned", 2, {{"Car1UnlockedLevel1Variant0", 1}}, false},
      {"broken on this stage pair", 2, {{"CarUnlockedDisabledstage_1_1", 1}}, false},
      {"broken on another stage pair", 2, {{"CarUnlockedDisabledstage_0_1", 1}}, true},
  };
  for (const Case& c : cases) {
    GameControllerScript* level = LoadLevel(c.stage, c.prefs);
    engine::SceneObject* first = engine->FindObject("Marker1", true);
    EXPECT_EQ(first != nullptr, c.firstStays) << c.what;
    if (first) {
      auto* marker = first->GetComponent<NewCarUnlockScript>();
      EXPECT_EQ(marker->gameController.get(), level) << c.what;
      EXPECT_EQ(marker->saveName, "CarUnlockedDisabledstage_1_1") << c.what;
    }
    // The other marker is untouched by the first one's keys.
    EXPECT_EQ(engine->FindObject("Marker2", true) != nullptr, c.stage % 2 == 0) << c.what;
  }
}

TEST_F(UnlockMarkers, BreakingWritesItsKeysAtOnceAndOpensTheGlass) {
  GameControllerScript* level = LoadLevel(2);
  engine::SceneObject* object = engine->FindObject("Marker2");
  auto* marker = object->GetComponent<NewCarUnlockScript>();
  marker->OnTriggerEnter(Touch("ScoreBox"));
  EXPECT_FALSE(level->_newCarUnlocked);
  marker->OnTriggerEnter(Touch("Player"));
  // Written at once: a retry of this stage loses the marker even if the car is skipped.
  EXPECT_EQ(engine->prefs().GetInt("CarUnlockedDisabledstage_1_2", 0), 1);
  EXPECT_EQ(engine->prefs().GetInt("Car2AbleToUnlockLevel1Variant0", 0), 1);
  EXPECT_TRUE(level->_newCarUnlocked);
  EXPECT_EQ(level->_newCarID, 2);
  EXPECT_TRUE(level->_addSecretUpgrades);
  EXPECT_TRUE(object->Find("Fireworks")->activeSelf());
  Frame();
  for (const char* gone : {"Text", "NEXT_CAR", "Glass"})
    EXPECT_EQ(object->Find(gone), nullptr) << gone;
  EXPECT_EQ(object->GetComponent<engine::physics::BoxCollider>(), nullptr);
  // A second car collider breaks nothing more.
  marker->OnTriggerEnter(Touch("Player"));
  EXPECT_TRUE(marker->_unlocked);

  level = LoadLevel(2, {{"CarUnlockedDisabledstage_1_2", 1}});
  EXPECT_EQ(engine->FindObject("Marker2", true), nullptr);
}

// A marker no level controller lists was never set up: a hit writes nothing (no empty key),
// and says so once, naming the marker.
TEST_F(UnlockMarkers, MarkerNeverSetUpIgnoresHitsWithOneError) {
  MakeEngine({{"StageId", 2}});
  LoadObjects(Json::array({
      {{"name", "GameController"},
       {"components", Json::array({{{"type", "GameControllerScript"}}})}},
      Marker("Stray", 1, false),
  }));
  Frame();
  auto* marker = engine->FindObject("Stray")->GetComponent<NewCarUnlockScript>();
  std::vector<std::string> lines;
  const int token = engine::EngineLog::Subscribe([&lines](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Error) lines.push_back(e.message);
  });
  marker->OnTriggerEnter(Touch("Player"));
  marker->OnTriggerEnter(Touch("Player"));
  engine::EngineLog::Unsubscribe(token);
  EXPECT_FALSE(engine->prefs().HasKey(""));
  EXPECT_TRUE(engine->prefs().Entries().size() == 1u);  // "StageId" alone
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Stray"), std::string::npos) << lines[0];
  EXPECT_FALSE(marker->_unlocked);
}

TEST_F(UnlockMarkers, ShownCarIsAStillModelEvenWhenItIsAHoverCar) {
  Write("templates/HoverModel.json",
        {{"name", "HoverModel"},
         {"tag", "Player"},
         {"rotation", {0, 180, 0}},
         {"components",
          Json::array({{{"type", "Rigidbody"}, {"mass", 40}}, {{"type", "HoverCarControl"}}})},
         {"children", Json::array({{{"name", "Body"},
                                    {"tag", "Player"},
                                    {"components", Json::array({{{"type", "BoxCollider"}}})}}})}});
  LoadLevel(2, {}, "templates/HoverModel");
  engine::SceneObject* marker = engine->FindObject("Marker1");
  engine::SceneObject* model = marker->Find("HoverModel");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetComponentInChildren<BaseCarController>(true), nullptr);
  EXPECT_EQ(model->GetComponentInChildren<engine::physics::Rigidbody>(true), nullptr);
  EXPECT_EQ(model->tag(), "Untagged");
  EXPECT_EQ(model->Find("Body")->tag(), "Untagged");
  EXPECT_NEAR(model->transform().localPosition().x, 7.5f, 1e-5f);
  // A hover car restarts the clock when it first runs; the still model must not.
  EXPECT_EQ(engine->time().timeScale(), 0.f);
  const engine::Vec3 before = model->transform().position();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(model->transform().position(), before);
}

}  // namespace
}  // namespace rampline::game::testing
