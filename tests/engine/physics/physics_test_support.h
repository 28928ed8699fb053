#pragma once
// A small physics world for tests: a real engine with the physics system, helpers
// that build bodies, static boxes, triggers and a four-wheel car, and a listener
// component that records every contact and trigger callback it receives.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace rampline::engine::physics::testing {

#ifndef RAMPLINE_SOURCE_DIR
#define RAMPLINE_SOURCE_DIR "."
#endif

// Records "Enter other", "Exit other", "Begin other" lines.
class Listener : public Component {
 public:
  std::vector<std::string> events;
  std::vector<Contact> contacts;
  void OnContactBegin(const Contact& c) override {
    events.push_back("Begin " + c.otherName);
    contacts.push_back(c);
  }
  void OnTriggerEnter(const TriggerContact& t) override {
    events.push_back("Enter " + t.otherName);
  }
  void OnTriggerExit(const TriggerContact& t) override { events.push_back("Exit " + t.otherName); }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& e : events) n += e == line;
    return n;
  }
};

struct Car {
  SceneObject* root = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
};

class PhysicsFixture {
 public:
  PhysicsFixture() {
    EngineConfig config;
    config.contentRoot = RAMPLINE_SOURCE_DIR "/tests/engine/physics/content";
    engine = std::make_unique<Engine>(std::move(config));
    world = &InstallPhysics(*engine);
  }

  // One fixed step per call.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      const int64_t before = world->stepCount();
      while (world->stepCount() == before) engine->RunFrame(0.02);
    }
  }

  SceneObject* StaticBox(const std::string& name, const Vec3& position, const Vec3& size,
                         const Vec3& euler = Vec3(0.f)) {
    SceneObject* o = engine->CreateObject(name);
    o->transform().SetPositionAndRotation(position, QuatFromEulerDegrees(euler));
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }

  SceneObject* Trigger(const std::string& name, const Vec3& position, const Vec3& size) {
    SceneObject* o = engine->CreateObject(name);
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return o;
  }

  // A body with a box collider; added in the order fields are set, then enabled.
  Rigidbody* BoxBody(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.f),
                     float mass = 1.f) {
    SceneObject* o = engine->CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    auto* body = o->AddComponent<Rigidbody>();
    body->mass = mass;
    return body;
  }

  Car MakeCar(const Vec3& position, const std::string& name = "Car") {
    Car car;
    car.root = engine->CreateObject(name);
    car.root->transform().SetPosition(position);
    car.root->SetTag("Player");
    car.body = car.root->AddComponent<Rigidbody>();
    car.body->mass = 1000.f;
    car.body->angularDrag = 0.05f;
    SceneObject* shell = engine->CreateObject("Body", car.root);
    auto* box = shell->AddComponent<BoxCollider>();
    box->size = Vec3(1.8f, 0.8f, 4.f);
    box->center = Vec3(0.f, 0.7f, 0.f);
    // Wheels hang from inside the shell, as on any car model.
    const Vec3 spots[] = {
        {-0.85f, 0.45f, 1.4f}, {0.85f, 0.45f, 1.4f}, {-0.85f, 0.45f, -1.4f}, {0.85f, 0.45f, -1.4f}};
    const char* names[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = engine->CreateObject(names[i], car.root);
      w->transform().SetLocalPosition(spots[i]);
      auto* wheel = w->AddComponent<WheelCollider>();
      wheel->radius = 0.35f;
      wheel->suspensionDistance = 0.2f;
      wheel->mass = 20.f;
      car.wheels.push_back(wheel);
    }
    car.body->SetCenterOfMass(Vec3(0.f, 0.4f, 0.f));
    return car;
  }

  std::unique_ptr<Engine> engine;
  PhysicsWorld* world = nullptr;
};

}  // namespace rampline::engine::physics::testing
