/*
 * Exercises how AppService::Instance() creates, adopts, keeps and refuses its one instance, and
 * how two helpers compare text and retag an object tree. The fixture builds an engine over a
 * temporary content folder with one small scene and gathers the warnings logged while a test runs.
 * What AppService remembers belongs to the type, not to the fixture, so it is reset on both sides
 * of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppService.h"
#include "app/Helpers.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "support/UniqueTempDir.h"

namespace rampline::app {
namespace {

using engine::Engine;
using engine::EngineConfig;

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppService::ResetForNewEngine();
    root = rampline::testing::MakeUniqueTempDir("rampline-singleton");
    std::filesystem::create_directories(root / "scenes");
    // The scene's only object lists no AppService, so an instance found after the load must be the
    // one carried over.
    std::ofstream(root / "scenes" / "Empty.json") << R"({"objects": [{"name": "Thing"}]})";
    EngineConfig config;
    config.contentRoot = root;
    engine = std::make_unique<Engine>(std::move(config));
    token = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
    });
  }
  void TearDown() override {
    // The engine goes while the log subscription still stands, so the callback's target, warnings,
    // must outlive it. The reset comes last because the engine's end can mark the type as shut
    // down.
    engine.reset();
    engine::EngineLog::Unsubscribe(token);
    AppService::ResetForNewEngine();
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> warnings;
  int token = 0;
};

TEST_F(SingletonTest, CreatesOneInstanceThatSurvivesSceneLoads) {
  AppService* first = AppService::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->sceneObject().name(), "rampline.app.AppService (Singleton)");
  EXPECT_TRUE(first->sceneObject().survivesSceneLoad());
  ASSERT_TRUE(engine->LoadSceneNow("Empty"));
  EXPECT_EQ(AppService::Instance(), first);
  EXPECT_EQ(engine->FindObjectsOfType<AppService>().size(), 1u);
}

// An instance made by hand is adopted as it is: unlike a created one, its object gains no survival
// of scene loads.
TEST_F(SingletonTest, HoldsAnInstancePlacedInTheSceneWithoutMarkingIt) {
  engine::SceneObject* placed = engine->CreateObject("Placed");
  AppService* component = placed->AddComponent<AppService>();
  EXPECT_EQ(AppService::Instance(), component);
  EXPECT_FALSE(placed->survivesSceneLoad());
}

TEST_F(SingletonTest, RefusesAfterTheApplicationQuits) {
  ASSERT_NE(AppService::Instance(), nullptr);
  // Shutdown leaves the Engine object alive, so the refusal comes from the quit mark and not from
  // a missing engine.
  engine->Shutdown();
  EXPECT_TRUE(AppService::IsShuttingDown());
  EXPECT_EQ(AppService::Instance(), nullptr);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(),
            "[Singleton] Instance 'rampline.app.AppService' already destroyed. Returning null.");
}

TEST_F(SingletonTest, SaysTheRefusalOnceHoweverOftenAsked) {
  ASSERT_NE(AppService::Instance(), nullptr);
  engine->Shutdown();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(AppService::Instance(), nullptr);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "[Singleton] Instance 'rampline.app.AppService' already destroyed. "
                       "Returning null."),
            1);
}

// Benchmarks and tools run one engine after another in a process: the next engine's
// game gets an instance of its own, without anyone resetting the type by hand.
TEST_F(SingletonTest, ANewEngineAfterOneThatQuitGetsAFreshInstance) {
  ASSERT_NE(AppService::Instance(), nullptr);
  engine.reset();
  EngineConfig config;
  config.contentRoot = root;
  engine = std::make_unique<Engine>(std::move(config));
  AppService* second = AppService::Instance();
  ASSERT_NE(second, nullptr);
  // The owning engine is compared, not the old pointer: the first instance is freed by now and its
  // address could be reused.
  EXPECT_EQ(&second->engine(), engine.get());
  EXPECT_FALSE(AppService::IsShuttingDown());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SingletonTest, RefusesAfterTheInstanceIsDestroyed) {
  AppService* service = AppService::Instance();
  engine->Destroy(&service->sceneObject());
  // A frame runs between Destroy and the question, so nothing is settled here about asking within
  // the same frame.
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(AppService::Instance(), nullptr);
}

TEST(HelpersTest, CompareLowercase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Only letter case is ignored: a trailing space makes texts differ, and "1" does not stand for
  // "true".
  const Case cases[] = {{"TRUE", "true", true},   {"True", "TRUE", true},   {"", "", true},
                        {"TRUE", "TRUE ", false}, {"FALSE", "TRUE", false}, {"and", "AND", true},
                        {"1", "true", false}};
  for (const Case& c : cases)
    EXPECT_EQ(Helpers::CompareLowercase(c.a, c.b), c.equal) << c.a << "|" << c.b;
}

TEST(HelpersTest, ChangeTagRecursivelyReachesInactiveDescendants) {
  AppService::ResetForNewEngine();
  Engine engine(EngineConfig{});
  engine::SceneObject* root = engine.CreateObject("Car");
  engine::SceneObject* body = engine.CreateObject("Body", root);
  engine::SceneObject* wheel = engine.CreateObject("Wheel", body);
  // The inactive body sits between root and wheel, so a walk that skipped inactive objects would
  // leave the wheel tagged "Player".
  body->SetActive(false);
  root->SetTag("Player");
  wheel->SetTag("Player");
  Helpers::ChangeTagRecursively(root, "Untagged");
  EXPECT_EQ(root->tag(), "Untagged");
  EXPECT_EQ(body->tag(), "Untagged");
  EXPECT_EQ(wheel->tag(), "Untagged");
}

}  // namespace
}  // namespace rampline::app
