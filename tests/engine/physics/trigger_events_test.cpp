// Triggers and contacts: one enter and one exit per pass, at any speed; exits
// when a collider leaves the world inside a trigger; no events for objects
// being destroyed; ignored pairs never meet.
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::Listener;
using testing::PhysicsFixture;

// A car-sized body crosses a 10 cm gate: both sides hear one enter, then one
// exit, whatever the speed, and a wall of the same thickness stops it.
TEST(TriggerEvents, GateEnterAndExitOnceAtAnySpeed) {
  struct Case {
    float speed;
    float length;  // along the way: a short one moves more than its length per step
  };
  for (const Case& c :
       {Case{3.f, 4.f}, Case{60.f, 4.f}, Case{20.f, 0.3f}, Case{60.f, 0.3f}, Case{90.f, 0.3f}}) {
    const float speed = c.speed;
    PhysicsFixture f;
    SceneObject* gate = f.Trigger("Gate", Vec3(0.f, 1.f, 30.f), Vec3(6.f, 3.f, 0.1f));
    auto* gateEars = gate->AddComponent<Listener>();
    Rigidbody* car = f.BoxBody("Car", Vec3(0.f, 1.f, 0.f), Vec3(1.8f, 1.f, c.length), 1000.f);
    car->useGravity = false;
    auto* carEars = car->sceneObject().AddComponent<Listener>();
    car->SetVelocity(Vec3(0.f, 0.f, speed));
    const int steps = static_cast<int>(60.f / speed / 0.02f) + 5;
    f.Steps(steps);
    ASSERT_GT(car->sceneObject().transform().position().z, 40.f) << speed << " " << c.length;
    EXPECT_EQ(gateEars->events, (std::vector<std::string>{"Enter Car", "Exit Car"}))
        << speed << " " << c.length;
    EXPECT_EQ(carEars->events, (std::vector<std::string>{"Enter Gate", "Exit Gate"}))
        << speed << " " << c.length;

    SceneObject* wall = f.StaticBox("Wall", Vec3(0.f, 1.f, 80.f), Vec3(6.f, 3.f, 0.1f));
    (void)wall;
    f.Steps(steps + 40);
    EXPECT_LT(car->sceneObject().transform().position().z, 80.f)
        << "tunnelled at " << speed << " " << c.length;
    EXPECT_EQ(carEars->Count("Begin Wall"), 1) << speed << " " << c.length;
  }
}

// A trigger carried by a body (on a child) reports for the child and for the
// object with the body, and the trigger's own object hears about the body's collider.
TEST(TriggerEvents, ChildTriggerOfABodyReportsToBothObjects) {
  PhysicsFixture f;
  Rigidbody* car = f.BoxBody("Car", Vec3(0.f, 1.f, 0.f), Vec3(1.f), 10.f);
  car->useGravity = false;
  auto* carEars = car->sceneObject().AddComponent<Listener>();
  SceneObject* scoreBox = f.engine->CreateObject("ScoreBox", &car->sceneObject());
  scoreBox->transform().SetLocalPosition(Vec3(0.f, 3.f, 0.f));  // above the solid box
  auto* sensor = scoreBox->AddComponent<SphereCollider>();
  sensor->isTrigger = true;
  auto* scoreEars = scoreBox->AddComponent<Listener>();
  SceneObject* obstacle = f.Trigger("Obstacle", Vec3(0.f, 4.f, 10.f), Vec3(4.f, 1.f, 0.5f));
  auto* obstacleEars = obstacle->AddComponent<Listener>();
  car->SetVelocity(Vec3(0.f, 0.f, 10.f));
  f.Steps(200);
  EXPECT_EQ(obstacleEars->events, (std::vector<std::string>{"Enter ScoreBox", "Exit ScoreBox"}));
  EXPECT_EQ(scoreEars->events, (std::vector<std::string>{"Enter Obstacle", "Exit Obstacle"}));
  EXPECT_EQ(carEars->events, (std::vector<std::string>{"Enter Obstacle", "Exit Obstacle"}));
  EXPECT_EQ(sensor->attachedRigidbody(), car);
}

// A collider that is disabled or destroyed inside a trigger produces the exit;
// an object destroyed in its own enter gets nothing more.
TEST(TriggerEvents, LeavingTheWorldInsideATriggerExits) {
  PhysicsFixture f;
  SceneObject* zone = f.Trigger("Zone", Vec3(0.f), Vec3(10.f));
  auto* zoneEars = zone->AddComponent<Listener>();
  Rigidbody* a = f.BoxBody("A", Vec3(-2.f, 0.f, 0.f));
  Rigidbody* b = f.BoxBody("B", Vec3(2.f, 0.f, 0.f));
  a->useGravity = b->useGravity = false;
  f.Steps(3);
  EXPECT_EQ(zoneEars->Count("Enter A"), 1);
  EXPECT_EQ(zoneEars->Count("Enter B"), 1);

  a->sceneObject().GetComponent<BoxCollider>()->SetEnabled(false);
  f.engine->Destroy(&b->sceneObject());
  f.Steps(3);
  EXPECT_EQ(zoneEars->Count("Exit A"), 1);
  EXPECT_EQ(zoneEars->Count("Exit B"), 1);
  a->sceneObject().GetComponent<BoxCollider>()->SetEnabled(true);
  f.Steps(3);
  EXPECT_EQ(zoneEars->Count("Enter A"), 2);

  // The zone turns itself off: the body inside hears the exit once.
  auto* aEars = a->sceneObject().AddComponent<Listener>();
  f.Steps(2);
  zone->SetActive(false);
  f.Steps(3);
  EXPECT_EQ(aEars->events, (std::vector<std::string>{"Exit Zone"}));
}

// A coin that destroys itself when the car enters: the car hears enter and exit,
// the coin nothing after its enter.
class SelfDestroyingCoin : public Component {
 public:
  std::vector<std::string>* log = nullptr;  // outlives the coin
  void OnTriggerEnter(const TriggerContact& t) override {
    log->push_back("Enter " + t.otherName);
    engine().Destroy(&sceneObject());
  }
  void OnTriggerExit(const TriggerContact& t) override { log->push_back("Exit " + t.otherName); }
};

TEST(TriggerEvents, ObjectDestroyedInItsCallbackHearsNoMore) {
  PhysicsFixture f;
  std::vector<std::string> coinLog;
  SceneObject* coin = f.Trigger("Coin", Vec3(0.f, 0.f, 3.f), Vec3(1.f));
  coin->AddComponent<SelfDestroyingCoin>()->log = &coinLog;
  Rigidbody* car = f.BoxBody("Car", Vec3(0.f), Vec3(1.f));
  car->useGravity = false;
  auto* carEars = car->sceneObject().AddComponent<Listener>();
  car->SetVelocity(Vec3(0.f, 0.f, 5.f));
  f.Steps(60);
  EXPECT_EQ(f.engine->FindObject("Coin"), nullptr);
  EXPECT_EQ(coinLog, (std::vector<std::string>{"Enter Car"}));
  EXPECT_EQ(carEars->events, (std::vector<std::string>{"Enter Coin", "Exit Coin"}));
}

// Ignored pairs (by layer or by collider) never collide and never trigger; the
// rest of the world still does. Turning the ignore off restores the contact.
TEST(TriggerEvents, IgnoredPairsNeverMeet) {
  struct Case {
    const char* what;
    int bodyLayer, groundLayer;
    bool ignoreLayers, ignorePair, fallsThrough;
  };
  for (const Case& c :
       {Case{"plain", 0, 0, false, false, false}, Case{"layers ignored", 8, 9, true, false, true},
        Case{"other layers still collide", 8, 10, true, false, false},
        Case{"pair ignored", 0, 0, false, true, true}}) {
    PhysicsFixture f;
    SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(20.f, 1.f, 20.f));
    ground->SetLayer(c.groundLayer);
    SceneObject* sensor = f.Trigger("Sensor", Vec3(0.f, 2.f, 0.f), Vec3(3.f, 0.5f, 3.f));
    sensor->SetLayer(c.groundLayer);
    Rigidbody* body = f.BoxBody("Body", Vec3(0.f, 4.f, 0.f));
    body->sceneObject().SetLayer(c.bodyLayer);
    auto* ears = body->sceneObject().AddComponent<Listener>();
    if (c.ignoreLayers) f.world->IgnoreLayerCollision(8, 9);
    if (c.ignorePair) {
      f.world->IgnoreCollision(body->sceneObject().GetComponent<Collider>(),
                               ground->GetComponent<Collider>());
      f.world->IgnoreCollision(body->sceneObject().GetComponent<Collider>(),
                               sensor->GetComponent<Collider>());
    }
    f.Steps(100);
    const float y = body->sceneObject().transform().position().y;
    if (c.fallsThrough) {
      EXPECT_LT(y, -5.f) << c.what;
      EXPECT_TRUE(ears->events.empty()) << c.what;
    } else {
      EXPECT_NEAR(y, 0.5f, 0.05f) << c.what;
      EXPECT_EQ(ears->events,
                (std::vector<std::string>{"Enter Sensor", "Exit Sensor", "Begin Ground"}))
          << c.what;
    }
  }
  // Un-ignoring while the pair overlaps brings the contact back.
  PhysicsFixture f;
  SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(20.f, 1.f, 20.f));
  Rigidbody* body = f.BoxBody("Body", Vec3(0.f, 0.6f, 0.f));
  auto* bodyCollider = body->sceneObject().GetComponent<Collider>();
  f.world->IgnoreCollision(bodyCollider, ground->GetComponent<Collider>());
  EXPECT_TRUE(f.world->GetIgnoreCollision(bodyCollider, ground->GetComponent<Collider>()));
  f.Steps(10);
  EXPECT_LT(body->sceneObject().transform().position().y, 0.4f);
  f.world->IgnoreCollision(bodyCollider, ground->GetComponent<Collider>(), false);
  f.Steps(30);
  EXPECT_GT(body->sceneObject().transform().position().y, 0.3f) << "pushed back out of the ground";
}

}  // namespace
}  // namespace rampline::engine::physics
