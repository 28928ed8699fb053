#pragma once
// A headless world for the car tests: an engine on a scratch content folder with
// game settings that name every car clip, the real physics layer, a flat ground,
// a launcher trigger, and builders for small cars made in code.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/BoostCarController.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"
#include "game/course/RampLauncher.h"
#include "platform/Haptics.h"

namespace rampline::game::cartest {

using engine::Vec3;
namespace physics = engine::physics;

// Counts pulses instead of logging them.
class CountingHaptics final : public platform::IHaptics {
 public:
  int light = 0;
  int rigid = 0;
  void LightImpact() override { ++light; }
  void RigidImpact() override { ++rigid; }
};

class CarWorld {
 public:
  static constexpr double kStep = 0.02;  // one physics step per frame

  // `contentRoot` empty: a scratch folder whose game settings name every car clip.
  explicit CarWorld(std::filesystem::path contentRoot = {}) {
    if (contentRoot.empty()) contentRoot = MakeScratchContent();
    engine::EngineConfig config;
    config.contentRoot = contentRoot;
    engine = std::make_unique<engine::Engine>(std::move(config));
    GameSettings::Reset();
    app::AppService::ResetForNewEngine();
    physics::InstallPhysics(*engine);
    auto counting = std::make_unique<CountingHaptics>();
    haptics = counting.get();
    previousHaptics_ = platform::SetHaptics(std::move(counting));
  }

  ~CarWorld() {
    engine->Shutdown();
    engine.reset();
    platform::SetHaptics(std::move(previousHaptics_));
    GameSettings::Reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

  CarWorld(const CarWorld&) = delete;
  CarWorld& operator=(const CarWorld&) = delete;

  engine::PreferenceStore& prefs() { return engine->prefs(); }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame(kStep);
  }
  void RunSeconds(double seconds) { Run(static_cast<int>(seconds / kStep + 0.5)); }

  // A static box whose top face is at `topY`, centred at (x, z).
  engine::SceneObject* AddBox(const std::string& name, Vec3 centre, Vec3 size) {
    engine::SceneObject* box = engine->CreateObject(name);
    box->transform().SetPosition(centre);
    box->AddComponent<physics::BoxCollider>()->size = size;
    return box;
  }
  engine::SceneObject* AddGround() {
    return AddBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(400.f, 1.f, 1000.f));
  }
  // A trigger carrying the launcher marker.
  engine::SceneObject* AddLauncher(Vec3 centre) {
    engine::SceneObject* launcher = engine->CreateObject("Launcher");
    launcher->transform().SetPosition(centre);
    auto* box = launcher->AddComponent<physics::BoxCollider>();
    box->size = Vec3(20.f, 6.f, 1.f);
    box->isTrigger = true;
    launcher->AddComponent<RampLauncher>();
    return launcher;
  }

  // Every sound source made on `object`, in the order they were made; one-shots
  // count until the end of the frame they were made in (they are already marked
  // for destruction, as their clips have no length here).
  std::vector<SoundSource*> Sources(engine::SceneObject* object) const {
    std::vector<SoundSource*> out;
    engine::SceneObject* holder = object->Find("All Audio Sources");
    if (!holder) return out;
    for (const auto& child : holder->children()) {
      for (const auto& c : child->components()) {
        if (auto* s = dynamic_cast<SoundSource*>(c.get())) out.push_back(s);
      }
    }
    return out;
  }

  std::unique_ptr<engine::Engine> engine;
  CountingHaptics* haptics = nullptr;

 private:
  std::filesystem::path MakeScratchContent() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-cars-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
    std::filesystem::create_directories(root_ / "ScriptableObjects");
    std::ofstream(root_ / "ScriptableObjects/GameSettings.json") << R"({
      "engineClip": "sounds/engine", "engineStartClip": "sounds/engine_start",
      "boostClip": "sounds/boost", "windClip": "sounds/wind", "asphaltClip": "sounds/road",
      "crashClip": ["sounds/crash1", "sounds/crash2"], "boostStartClip": "sounds/boost_start",
      "hoverEngineClip": "sounds/hover", "hoverEngineStartClip": "sounds/hover_start",
      "audioVolume": 0.8})";
    return root_;
  }

  std::filesystem::path root_;
  std::unique_ptr<platform::IHaptics> previousHaptics_;
};

// A code-built four-wheel car: 1000 kg body, box body collider tagged "Player",
// wheels of radius 0.35 at the corners, two boost particle systems.
template <class Car>
struct BuiltCar {
  engine::SceneObject* root = nullptr;
  Car* car = nullptr;
  physics::Rigidbody* body = nullptr;
  std::vector<physics::WheelCollider*> wheels;
  std::vector<engine::render::ParticleSystem*> particles;
};

// `configure` runs on the car component before its creation step (template values).
template <class Car, class Configure>
BuiltCar<Car> BuildWheeledCar(engine::Engine& engine, Vec3 position, Configure configure) {
  BuiltCar<Car> out;
  engine::SceneObject* root = engine.CreateObject("Car");
  out.root = root;
  root->SetActive(false);  // the creation step waits for the fields, as from content
  root->transform().SetPosition(position);
  out.body = root->AddComponent<physics::Rigidbody>();
  out.body->mass = 1000.f;
  engine::SceneObject* shell = engine.CreateObject("Body", root);
  shell->SetTag("Player");
  shell->transform().SetLocalPosition(Vec3(0.f, 0.6f, 0.f));
  shell->AddComponent<physics::BoxCollider>()->size = Vec3(1.8f, 0.6f, 4.f);
  engine::SceneObject* com = engine.CreateObject("COM", root);
  com->transform().SetLocalPosition(Vec3(0.f, 0.35f, 0.f));
  out.car = root->AddComponent<Car>();
  const float xs[] = {-0.8f, 0.8f, -0.8f, 0.8f};
  const float zs[] = {1.3f, 1.3f, -1.3f, -1.3f};
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject* w = engine.CreateObject("Wheel" + std::to_string(i), root);
    w->transform().SetLocalPosition(Vec3(xs[i], 0.6f, zs[i]));
    auto* wheel = w->AddComponent<physics::WheelCollider>();
    wheel->radius = 0.35f;
    wheel->suspensionDistance = 0.3f;
    engine::SceneObject* model = engine.CreateObject("Model" + std::to_string(i), root);
    out.wheels.push_back(wheel);
    if constexpr (requires { out.car->wheels; }) {
      Wheel record;
      record.wheelCollider = wheel;
      record.wheelModel = model;
      out.car->wheels.push_back(record);
    }
  }
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject* p = engine.CreateObject("Boost" + std::to_string(i), root);
    auto* ps = p->AddComponent<engine::render::ParticleSystem>();
    ps->playOnAwake = false;
    out.particles.push_back(ps);
    if constexpr (requires { out.car->boostParticles; }) out.car->boostParticles.push_back(ps);
  }
  if constexpr (requires { out.car->COM; }) out.car->COM = com;
  configure(*out.car);
  root->SetActive(true);
  return out;
}

template <class Car>
BuiltCar<Car> BuildWheeledCar(engine::Engine& engine, Vec3 position) {
  return BuildWheeledCar<Car>(engine, position, [](Car&) {});
}

}  // namespace rampline::game::cartest
