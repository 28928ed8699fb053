/*
 * Checks how the game starts: a Boot scene holding one InitObject must give way to the course
 * scene of the stored stage, with or without an SDK wrapper. The tests with a written Boot scene
 * build an engine, load that scene and count frames until the active scene changes. The stored
 * stage, remote order and service factories are set before Boot loads, because the startup reads
 * them. The last test runs the shipped content instead, with the real component types registered.
 */
#include <gtest/gtest.h>

#include "app/AppTypes.h"
#include "engine/audio/Audio.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Ui.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class BootTest : public LevelTest {
 protected:
  void WriteBootScene() {
    Write("scenes/Boot.json",
          {{"objects", Json::array({{{"name", "InitObject"},
                                     {"components", Json::array({{{"type", "InitObject"}}})}}})}});
  }
  // Frames until the boot scene is replaced; -1 when it never is.
  int BootFrames(int limit = 20) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (engine->activeSceneName() != "Boot") return frame;
    }
    return -1;
  }
};

TEST_F(BootTest, LoadsTheSceneOfTheStoredStageAfterConvertingSaves) {
  struct Case {
    int stage;
    std::vector<int> remoteOrder;
    const char* scene;
  };
  // Two stages share a scene, so stage 3 takes slot 3 / 2 = 1 of the base order. Stage 13 wraps to
  // 13 % 12 = 1, which is slot 0, and the remote order {2, 0} puts scene 2 there.
  const Case cases[] = {{0, {}, "Miasteczko-przyciete"},
                        {3, {}, "CityStreet-Vertical"},
                        {0, {2, 0}, "OceanRCJ"},
                        {13, {2, 0}, "OceanRCJ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    MakeEngine({{"StageId", c.stage}, {"PowerLevel", 2}, {"FakePowerLevel", 1}});
    WriteBootScene();
    rec->sceneOrder = c.remoteOrder;
    // rec is a fixture member, so the init capture copies the handle itself instead of capturing
    // this.
    app::AppService::SetFactories([r = rec] { return std::make_unique<RecordingWrapper>(r); },
                                  [r = rec] { return std::make_unique<RecordingEvents>(r); });
    ASSERT_TRUE(engine->LoadSceneNow("Boot"));
    const int frames = BootFrames();
    EXPECT_GE(frames, 2);  // the SDK start and one frame more come before the load
    EXPECT_EQ(engine->activeSceneName(), c.scene);
    EXPECT_EQ(engine->prefs().GetInt("Version"), 1);
    // Matches the stored PowerLevel 2 plus FakePowerLevel 1.
    EXPECT_EQ(engine->prefs().GetInt("ShownPowerLevel"), 3);
    app::AppService* service = app::AppService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(service->sceneObject().survivesSceneLoad());
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(BootTest, ARemoteOrderChangeWaitsForTheNextLaunch) {
  MakeEngine();
  UseRecordingService();
  rec->sceneOrder = {2, 0};
  EXPECT_EQ(Constants::GetSceneName(0), "OceanRCJ");
  // The first lookup above fixed the order, so the new value must not show until Reset.
  rec->sceneOrder = {4};
  EXPECT_EQ(Constants::GetSceneName(0), "OceanRCJ");
  SceneOrderManager::Reset();  // what a new launch starts with
  // {4} is completed to {4, 0, 1, 2, 3}: stage 0 plays scene 4, and stage 2, in the second slot,
  // plays scene 0.
  EXPECT_EQ(Constants::GetSceneName(0), "OceanScene");
  EXPECT_EQ(Constants::GetSceneName(2), "Miasteczko-przyciete");
}

TEST_F(BootTest, WithoutAnSdkTheBootStillReachesTheFirstScene) {
  MakeEngine();
  WriteBootScene();
  ASSERT_TRUE(engine->LoadSceneNow("Boot"));
  // BootFrames gives -1 on a timeout, so a positive count means that Boot was left.
  EXPECT_GT(BootFrames(), 0);
  EXPECT_EQ(engine->activeSceneName(), "Miasteczko-przyciete");
  EXPECT_FALSE(app::AppService::Instance()->HasWrapper());
}

TEST_F(BootTest, EnteringTheBootSceneAgainReplacesTheWrapper) {
  MakeEngine();
  WriteBootScene();
  int made = 0;
  app::AppService::SetFactories(
      [r = rec, &made] {
        ++made;
        return std::make_unique<RecordingWrapper>(r);
      },
      nullptr);
  ASSERT_TRUE(engine->LoadSceneNow("Boot"));
  ASSERT_GT(BootFrames(), 0);
  ASSERT_TRUE(engine->LoadSceneNow("Boot"));
  ASSERT_GT(BootFrames(), 0);
  // Both entries called the wrapper factory, yet only one AppService may remain.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(engine->FindObjectsOfType<app::AppService>().size(), 1u);
}

TEST_F(BootTest, ShippedBootAndCourseScenesLoadAndRunWithoutErrors) {
  // The shipped scenes use every layer's components.
  engine::physics::RegisterPhysicsTypes();
  // Registration comes before the scenes load, since their components are created from type names.
  engine::audio::RegisterAudioTypes();
  engine::ui::RegisterUiTypes();
  engine::render::RegisterRenderTypes();
  app::RegisterAppTypes();
  engine::EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  engine = std::make_unique<engine::Engine>(std::move(config));
  ASSERT_TRUE(engine->LoadSceneNow("Boot"));
  for (int i = 0; i < 5; ++i) engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(engine->activeSceneName(), Constants::GetSceneName(0));
  for (const char* name : Constants::SceneNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine->LoadSceneNow(name));
    for (int i = 0; i < 3; ++i) engine->RunFrame(1.0 / 60.0);
    EXPECT_NE(engine->FindObjectOfType<GameControllerScript>(), nullptr);
  }
  // The message is built only on failure, and front() needs a non-empty list, hence the inner
  // check.
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace rampline::game::testing
