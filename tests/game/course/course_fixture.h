/*
 * Gives each test its own content folder and builds engines over it on demand. A test writes its
 * templates, calls MakeEngine, then LoadObjects, and steps time with Frame; MakeEngine has to come
 * first because the other two use the engine. It may be called again within a test, which ends the
 * previous engine and makes all pointers into its scene invalid. The folder and the recorder last
 * for the whole test, so files written earlier are still there for the next engine.
 */
#pragma once
// A small world for the course-object tests: an engine over a scratch content
// folder that each test fills with its own scene and templates, the game's types,
// a recording SDK wrapper (for the level's analytics events) and fake clocks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../game_test_globals.h"
#include "../level/level_test_support.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"

namespace rampline::game::testing {

class CourseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::physics::RegisterPhysicsTypes();
    engine::render::RegisterRenderTypes();
    RegisterGameTypes();
    ResetGameGlobals();
    rec = std::make_shared<Recorder>();
    platform::SetHaptics(std::make_unique<CountingHaptics>(rec));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-course-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so root can only be taken from it after
    // the call.
    if (mkdtemp(pattern.data())) root = pattern;
    for (const char* dir : {"scenes", "templates", "ScriptableObjects"}) {
      std::filesystem::create_directories(root / dir);
    }
    Write("ScriptableObjects/GameSettings.json",
          {{"audioVolume", 1.0}, {"fireworksClip", {"sounds/fireworks.wav"}}});
  }
  void TearDown() override {
    // The engine goes before the globals are reset and the folder is deleted, so nothing in its
    // scene outlives what it was built on.
    if (engine) engine->Shutdown();
    engine.reset();
    ResetGameGlobals();
    std::error_code ec;
    // With an error code, a failed delete does not throw out of the teardown.
    std::filesystem::remove_all(root, ec);
  }

  void Write(const std::string& relative, const nlohmann::json& content) {
    std::filesystem::create_directories((root / relative).parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before anything loads it.
    std::ofstream(root / relative) << content.dump(1);
  }

  // A fresh engine (with the recording service) whose store holds `ints`.
  void MakeEngine(const std::map<std::string, int>& ints = {}, uint64_t seed = 5) {
    rec->events.clear();
    if (engine) engine->Shutdown();
    engine.reset();
    // The service and scene order are process-wide. They are reset between the two engines so that
    // the new one does not start with the old one's state.
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    engine::EngineConfig config;
    config.contentRoot = root;
    config.prefs = engine::MakeMemoryPreferenceStore();
    config.seed = seed;
    engine = std::make_unique<engine::Engine>(std::move(config));
    engine::physics::InstallPhysics(*engine);
    // Preferences are stored before the service starts and before a scene loads, so start-up code
    // already sees them.
    for (const auto& [k, v] : ints) engine->prefs().SetInt(k, v);
    // The factories hold their own share of the recorder, so they do not depend on the fixture
    // object.
    app::AppService::SetFactories([r = rec] { return std::make_unique<RecordingWrapper>(r); },
                                  [r = rec] { return std::make_unique<RecordingEvents>(r); });
    app::AppService* service = app::AppService::Instance();
    engine->routines().Start(service->Initialize());
    // Initialization is a routine that needs frames to advance. The loop stops as soon as it is
    // done and gives up after three frames.
    for (int i = 0; i < 3 && !service->IsInitialized(); ++i) Frame();
  }

  // Writes scenes/Test.json with `objects` and loads it.
  void LoadObjects(const nlohmann::json& objects) {
    Write("scenes/Test.json", {{"objects", objects}});
    ASSERT_TRUE(engine->LoadSceneNow("Test"));
  }

  void Frame(double seconds = 1.0 / 60.0) { engine->RunFrame(seconds); }

  int EventCount(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can only match at the start, so this counts events that
    // begin with the prefix.
    for (const auto& e : rec->events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  static engine::TriggerContact Touch(const std::string& tag) {
    engine::TriggerContact contact;
    contact.otherTag = tag;
    contact.otherName = tag + "Collider";
    return contact;
  }

  std::filesystem::path root;
  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<Recorder> rec;
};

}  // namespace rampline::game::testing
