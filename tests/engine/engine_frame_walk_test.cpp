// The main loop visits only the components that use a callback, and world
// placements are kept rather than derived on every read: neither may change who
// is called when, or where anything is.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

// Uses the frame only; the loop stops offering it steps and late frames.
class FrameOnly : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::string label;
  void OnFrame() override { log->push_back(label + ":frame"); }
};

// Uses the step only, and makes a FrameOnly on its first step.
class StepSpawner : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  bool spawned = false;
  void OnPhysicsStep() override {
    log->push_back("s:step");
    if (spawned) return;
    spawned = true;
    auto* born = engine().CreateObject("Born")->AddComponent<FrameOnly>();
    born->log = log;
    born->label = "born";
  }
};

TEST(FrameWalk, OnlyUsedCallbacksRunInCreationOrderAcrossChanges) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  std::vector<std::string> log;
  auto* a = engine->CreateObject("A")->AddComponent<FrameOnly>();
  a->log = &log;
  a->label = "a";
  auto* s = engine->CreateObject("S")->AddComponent<StepSpawner>();
  s->log = &log;
  SceneObject* later = engine->CreateObject("Later");
  later->SetActive(false);
  auto* c = later->AddComponent<FrameOnly>();
  c->log = &log;
  c->label = "c";

  engine->RunFrame(0.02);  // one step; what it made starts before the frame callbacks
  EXPECT_EQ(log, (std::vector<std::string>{"s:step", "a:frame", "born:frame"}));
  log.clear();
  for (int i = 0; i < 3; ++i) engine->RunFrame(kFrame);  // holes in the lists close between frames
  log.clear();
  later->SetActive(true);  // started late, still after `a` and `s` in creation order
  a->SetEnabled(false);
  engine->RunFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"s:step", "c:frame", "born:frame"}));
  log.clear();
  a->SetEnabled(true);  // a paused component was not forgotten
  engine->Destroy(&s->sceneObject());  // no callback once its end is asked for
  engine->RunFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"a:frame", "c:frame", "born:frame"}));
  log.clear();
  engine->RunFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"a:frame", "c:frame", "born:frame"}));
  EXPECT_EQ(engine->ComponentsOfType<FrameOnly>(), (std::vector<FrameOnly*>{a, c,
            engine->FindObject("Born")->GetComponent<FrameOnly>()}));
}

// The world matrix of `t` derived up the chain of parents, as it was before it was kept.
Mat4 DerivedWorld(const Transform& t) {
  const Mat4 local = glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                     glm::scale(Mat4(1.f), t.localScale());
  return t.parent() ? DerivedWorld(*t.parent()) * local : local;
}

TEST(FrameWalk, KeptWorldPlacementFollowsEveryChangeUpTheChain) {
  ScratchContent content;
  auto engine = MakeEngine(content.root());
  SceneObject* root = engine->CreateObject("Root");
  SceneObject* mid = engine->CreateObject("Mid", root);
  SceneObject* leaf = engine->CreateObject("Leaf", mid);
  SceneObject* other = engine->CreateObject("Other");
  leaf->transform().SetLocalPosition({0, 0, 1});
  other->transform().SetLocalPosition({5, 0, 0});
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moves", [&] { root->transform().SetLocalPosition({1, 2, 3}); }},
      {"mid turns", [&] { mid->transform().SetLocalEulerAngles({0, 90, 0}); }},
      {"root scales", [&] { root->transform().SetLocalScale({2, 2, 2}); }},
      {"mid moves in world", [&] { mid->transform().SetPosition({-4, 0, 0}); }},
      {"mid under other, keeping world", [&] { mid->SetParent(other, true); }},
      {"other turns", [&] { other->transform().Rotate({0, 0, 30}); }},
      {"leaf to root, local kept", [&] { leaf->SetParent(root, false); }},
      {"root moves again", [&] { root->transform().Translate({0, 1, 0}, true); }},
  };
  for (const auto& [what, change] : changes) {
    (void)leaf->transform().position();  // read before the change: the kept value must not stick
    change();
    for (SceneObject* o : {root, mid, leaf, other}) {
      const Transform& t = o->transform();
      const Mat4 expected = DerivedWorld(t);
      const Mat4 kept = t.localToWorldMatrix();
      for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
          EXPECT_NEAR(kept[col][row], expected[col][row], 1e-5f) << what << ", " << o->name();
        }
      }
      EXPECT_NEAR(glm::distance(t.position(), Vec3(expected[3])), 0.f, 1e-5f) << what;
    }
  }
}

}  // namespace
}  // namespace rampline::engine::testing
