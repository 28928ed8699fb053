// Scene and template files: building, references, template copies, scene
// replacement with survivors, and the errors a broken file gives.
#include <gtest/gtest.h>

#include "engine/CallList.h"
#include "engine_test_support.h"

namespace rampline::engine::testing {
namespace {

// Writes scene and template JSON into a scratch content directory, loads it through a real engine,
// and checks the objects, references, callback order and logged errors that result. Recorder
// components append lines such as "a:OnCreate" to one shared call log, which the tests compare as
// a list. Clicker adds field kinds to load: a call list, a list of numbers and a colour. The
// fixture must register Clicker and set the log before the engine loads a scene, and must drop the
// engine before it clears the log pointer.
class Clicker : public Component {
 public:
  // Filled from JSON entries that name a target, a component, a method and, for some methods, an
  // argument.
  CallList onClick;
  std::vector<float> numbers;
  Color tint;
};

// The strings are what scene files use: the value of "type" and the keys beside it. Renaming one
// here breaks the JSON in the tests below, since a key that is not registered is an error.
void RegisterClicker() {
  ComponentRegistry::Global()
      .Register<Clicker>("Clicker")
      .Field("onClick", &Clicker::onClick)
      .Field("numbers", &Clicker::numbers)
      .Field("tint", &Clicker::tint);
}

class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClicker();
    Recorder::log = &calls;
    engine = MakeEngine(content.root());
  }
  // The engine goes first, while the log is still there for any callback its end may run. The
  // static pointer is cleared after that because calls dies with the fixture.
  void TearDown() override {
    engine.reset();
    Recorder::log = nullptr;
  }
  // Members are destroyed in reverse order, so the content and the log declared here outlive the
  // engine.
  ScratchContent content;
  CallLog calls;
  std::unique_ptr<Engine> engine;
};

TEST_F(Content, TemplateCopiesPointAtTheirOwnObjects) {
  // The reference "tip" matches the child's id, not its name "Tip", and has to be resolved afresh
  // for each copy.
  content.Write("templates/Pair.json", R"({
    "name": "Pair",
    "components": [{"type": "Recorder", "label": "root", "other": "tip"}],
    "children": [{"name": "Tip", "id": "tip", "position": [0, 1, 0]}]
  })");
  TemplateRef pair = engine->assets().Load<Template>("templates/Pair");
  SceneObject* first = engine->Instantiate(*pair, Vec3(10, 0, 0), kQuatIdentity);
  SceneObject* second = engine->Instantiate(*pair, Vec3(-10, 0, 0), kQuatIdentity);
  ASSERT_TRUE(first && second);
  auto* a = first->GetComponent<Recorder>();
  auto* b = second->GetComponent<Recorder>();
  EXPECT_EQ(a->other.get(), first->Find("Tip"));
  EXPECT_EQ(b->other.get(), second->Find("Tip"));
  // World position is the copy's root plus the child's local offset: -10 + 0 for x and 0 + 1 for
  // y.
  EXPECT_FLOAT_EQ(b->other->transform().position().x, -10.f);
  EXPECT_FLOAT_EQ(b->other->transform().position().y, 1.f);
}

TEST_F(Content, SceneReplacementKeepsSurvivorsAndCallsInOrder) {
  content.Write("scenes/One.json", R"({"objects": [
    {"name": "Keeper", "components": [{"type": "Recorder", "label": "keeper"}]},
    {"name": "Local", "components": [{"type": "Recorder", "label": "local"}]}]})");
  content.Write("scenes/Two.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a", "other": "b"}]},
    {"name": "B", "id": "b", "components": [{"type": "Recorder", "label": "b"}]}]})");
  ASSERT_TRUE(engine->LoadSceneNow("One"));
  engine->DontDestroyOnLoad(engine->FindObject("Keeper"));
  auto op = engine->LoadScene("Two");
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine->activeSceneName(), "One");  // swapped at the end of the frame
  // Drops the calls made while One was loading. No frame has run yet, so OnFirstFrame is still to
  // come and opens the expected list.
  calls.Clear();
  engine->RunFrame(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine->activeSceneName(), "Two");
  ASSERT_NE(engine->FindObject("Keeper"), nullptr);
  EXPECT_EQ(engine->FindObject("Local"), nullptr);
  // The old scene's objects go first; in the new one every OnCreate comes before any OnEnable.
  const std::vector<std::string> expected{"keeper:OnFirstFrame", "local:OnFirstFrame", "keeper:OnFrame",
                                          "local:OnFrame",       "local:OnDisable",     "local:OnDestroy",
                                          "a:OnCreate",          "b:OnCreate",          "a:OnEnable",
                                          "b:OnEnable"};
  // The keeper gets no OnDisable or OnDestroy, and a and b have no OnFirstFrame yet, because the
  // swap follows this frame's callbacks.
  EXPECT_EQ(calls.lines, expected);
  // A names b before B appears in the file, so references can be resolved only once the objects
  // exist.
  EXPECT_EQ(engine->FindObject("A")->GetComponent<Recorder>()->other.get(), engine->FindObject("B"));
}

TEST_F(Content, MissingSceneKeepsTheCurrentOne) {
  content.Write("scenes/One.json", R"({"objects": [{"name": "Here"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("One"));
  LogCapture log;
  auto op = engine->LoadScene("Nowhere");
  // The request alone changes nothing; the outcome is read after the frame in which the swap would
  // have happened.
  engine->RunFrame(kFrame);
  EXPECT_TRUE(op->failed);
  EXPECT_EQ(engine->activeSceneName(), "One");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("Nowhere"), std::string::npos);
}

TEST_F(Content, BrokenFilesNameTheFileAndThePath) {
  struct Case {
    const char* objects;
    const char* path;
    const char* message;
  };
  // Paths start at $ for the file's root and count from zero, so objects[1] is the second object.
  // In the Nope case no object has the id x either, yet the missing method is the one error
  // expected. In the Ping case x exists but lacks a Recorder, so the path ends in .target.
  const Case cases[] = {
      {R"([{"components": [{"type": "NoSuchThing"}]}])", "$.objects[0].components[0].type",
       "unknown component type"},
      {R"([{"components": [{"type": "Recorder", "speed": 3}]}])",
       "$.objects[0].components[0].speed", "unknown field"},
      {R"([{"components": [{"type": "Recorder", "label": 3}]}])",
       "$.objects[0].components[0].label", "expected a string"},
      {R"([{}, {"components": [{"type": "Recorder", "other": "ghost"}]}])",
       "$.objects[1].components[0].other", "resolves to nothing"},
      {R"([{"children": [{"position": [1, 2]}]}])", "$.objects[0].children[0].position",
       "array of 3"},
      {R"([{"components": [{"type": "Clicker", "onClick": [{"target": "x", "component": "Recorder", "method": "Nope"}]}]}])",
       "$.objects[0].components[0].onClick[0]", "has no method 'Nope'"},
      {R"([{"id": "x"}, {"components": [{"type": "Clicker", "onClick": [{"target": "x", "component": "Recorder", "method": "Ping"}]}]}])",
       "$.objects[1].components[0].onClick[0].target", "has no component 'Recorder'"},
      {R"([{"template": "templates/Missing"}])", "$.objects[0].template", "Missing"},
      {R"([{"name": 5}])", "$.objects[0].name", "expected a string"},
      {R"([{"children": [{"name": {"a": 1}}]}])", "$.objects[0].children[0].name",
       "expected a string"},
      {R"([{"template": "templates/Box", "name": [1]}])", "$.objects[0].name", "expected a string"},
      {R"([{"template": "templates/Box", "overrides": [{"path": 7}]}])",
       "$.objects[0].overrides[0].path", "expected a string"},
  };
  // Box has to exist so that the cases using it fail on their bad name or path and not on a
  // missing template.
  content.Write("templates/Box.json", R"({"name": "Box", "children": [{"name": "Lid"}]})");
  content.Write("scenes/Good.json", R"({"objects": [{"name": "Stay"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Good"));
  for (const Case& c : cases) {
    // Each case overwrites the same file, so a load must read it anew and not reuse the text of
    // the case before.
    content.Write("scenes/Bad.json", std::string(R"({"objects": )") + c.objects + "}");
    // A fresh capture for each case keeps the count at one; errors from earlier cases would add
    // up.
    LogCapture log;
    EXPECT_FALSE(engine->LoadSceneNow("Bad")) << c.objects;
    ASSERT_EQ(log.errors.size(), 1u) << c.objects;
    const std::string& line = log.errors[0];
    EXPECT_NE(line.find("scenes/Bad.json"), std::string::npos) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_NE(line.find(c.path), std::string::npos) << line;
    EXPECT_EQ(engine->activeSceneName(), "Good");
  }
}

TEST_F(Content, ButtonWiringCallsTheNamedMethod) {
  content.Write("scenes/Wired.json", R"({"objects": [
    {"name": "Target", "id": "t", "components": [{"type": "Recorder", "label": "t"}]},
    {"name": "Button", "components": [{"type": "Clicker", "tint": "#FF000080", "numbers": [1, 2.5],
      "onClick": [{"target": "t", "component": "Recorder", "method": "Ping"},
                  {"target": "t", "component": "Recorder", "method": "Say", "arg": "hello"}]}]}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Wired"));
  auto* clicker = engine->FindObject("Button")->GetComponent<Clicker>();
  EXPECT_EQ(clicker->numbers, (std::vector<float>{1.f, 2.5f}));
  EXPECT_FLOAT_EQ(clicker->tint.r, 1.f);
  // The last hex pair is alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(clicker->tint.a, 128.f / 255.f, 1e-6);
  // Leaves out what loading logged, so only the two wired calls remain, in the order the file
  // lists them.
  calls.Clear();
  clicker->onClick.Invoke();
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"t:Ping", "t:Say hello"}));
}

TEST_F(Content, TemplateCopyInASceneTakesOverrides) {
  content.Write("templates/Labelled.json", R"({"name": "Labelled",
    "children": [{"name": "Inner", "components": [{"type": "Recorder", "label": "inner"}]}]})");
  // The override's path starts below the copy's root, while its "target" is an id of the scene,
  // not of the template. "copy/Inner" goes the other way: a scene id first, then a child's name
  // inside that copy.
  content.Write("scenes/Uses.json", R"({"objects": [
    {"name": "Target", "id": "target"},
    {"template": "templates/Labelled", "name": "Copy", "id": "copy", "position": [1, 2, 3],
     "overrides": [{"path": "Inner", "component": "Recorder", "fields": {"label": "changed", "other": "target"}}]},
    {"name": "Pointer", "components": [{"type": "Recorder", "label": "p", "other": "copy/Inner"}]}]})");
  ASSERT_TRUE(engine->LoadSceneNow("Uses"));
  // The scene's name replaces the template's own name, Labelled, so the copy is found as Copy.
  SceneObject* copy = engine->FindObject("Copy");
  ASSERT_NE(copy, nullptr);
  auto* inner = copy->Find("Inner")->GetComponent<Recorder>();
  EXPECT_EQ(inner->label, "changed");
  EXPECT_EQ(inner->other.get(), engine->FindObject("Target"));
  EXPECT_EQ(engine->FindObject("Pointer")->GetComponent<Recorder>()->other.get(), copy->Find("Inner"));
  EXPECT_FLOAT_EQ(copy->transform().position().z, 3.f);
}

}  // namespace
}  // namespace rampline::engine::testing
