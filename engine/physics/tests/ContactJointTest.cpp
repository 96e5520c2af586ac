/*
 * Drives the physics world through the engine test fixture to check what contact and trigger
 * callbacks deliver, which layers collide, how joints follow the lives of their bodies, and how
 * components are built from template data. The contact tests share one path: listeners append to a
 * vector owned by the test, simulated time is advanced, and the assertions then read that vector.
 * The joint tests count the joints in the Box2D world directly, so a joint that is merely flagged
 * as disconnected but still exists there would be caught.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/tests/PhysicsTestKit.h"
#include "engine/scene/ComponentRegistry.h"
#include "testkit/TestKit.h"

using namespace tt;
using namespace tt::test;

namespace {
using ContactTest = EngineTest;
using JointTest = EngineTest;

// One callback as it looked while it ran. Lock state and step count are captured in the call
// because they cannot be recovered afterwards.
struct Heard {
  std::string who, other;
  bool trigger = false;
  // Box2D locks its world during a step and refuses to create or destroy bodies then, so false
  // means a listener may do both.
  bool worldLocked = false;
  int64_t stepAtCall = 0;
  // Stays default for trigger entries, which carry no contact data.
  Collision collision;
};

// Appends every callback to a log borrowed from the test. Several recorders share one log, so
// entries stand in call order across objects.
struct Recorder : Component, ICollisionListener {
  std::vector<Heard>* log;
  bool throws = false;
  explicit Recorder(std::vector<Heard>* l, bool t = false) : log(l), throws(t) {}
  void OnCollisionEnter(const Collision& c) override {
    log->push_back({gameObject()->name(), c.gameObject->name(), false, PhysicsWorld::Get().box2d().IsLocked(),
                    PhysicsWorld::Get().stepCount(), c});
    // Thrown after the entry is stored, so a failing listener still counts in the log.
    if (throws) throw std::runtime_error("listener failed");
  }
  void OnTriggerEnter(Collider* other) override {
    log->push_back({gameObject()->name(), other->gameObject()->name(), true, PhysicsWorld::Get().box2d().IsLocked(),
                    PhysicsWorld::Get().stepCount(), {}});
  }
};
}  // namespace

TEST_F(ContactTest, BeginArrivesAfterTheStepWithOtherObjectAndPoints) {
  std::vector<Heard> heard;
  GameObject* floor = StaticBox("Floor", {0, -7, 0}, {12, 1, 1});
  floor->setTag("Obstacle");
  floor->AddComponent<Recorder>(&heard);
  GameObject* ball = MakeBall("ball", {1, -5, 0}, 0.5f);
  ball->AddComponent<Recorder>(&heard);
  ball->AddComponent<Recorder>(&heard, /*throws=*/true);  // a failing listener is logged, not fatal
  RunFor(1000);
  // One entry from the floor and two from the ball, the throwing recorder included.
  ASSERT_EQ(heard.size(), 3u);  // enter once per listener, not every step
  for (const Heard& h : heard) {
    EXPECT_FALSE(h.worldLocked);
    EXPECT_FALSE(h.trigger);
  }
  // Returns the first entry of that listener. An unknown name yields the front entry, so the check
  // on `who` fails cleanly; the size assertion above guarantees that a front exists.
  auto find = [&](const std::string& who) -> const Heard& {
    for (const Heard& h : heard)
      if (h.who == who) return h;
    return heard.front();
  };
  const Heard& onBall = find("ball");
  EXPECT_EQ(onBall.who, "ball");
  EXPECT_EQ(onBall.other, "Floor");
  EXPECT_TRUE(onBall.collision.gameObject->CompareTag("Obstacle"));
  // The collision describes the other side, and the floor has no Rigidbody. The floor's own entry
  // names the ball's body instead.
  EXPECT_EQ(onBall.collision.rigidbody, nullptr);
  // Without this, an empty contact list would let the loop below pass unchecked.
  ASSERT_GE(onBall.collision.contactCount, 1);
  for (const ContactPoint& p : onBall.collision.contacts()) {
    // The floor's top face: centre -7 plus half its height of 1.
    EXPECT_NEAR(p.point.y, -6.5f, 0.05f);
    EXPECT_NEAR(p.point.x, 1, 0.05f);
    EXPECT_EQ(p.point.z, 0);
    EXPECT_NEAR(p.normal.y, 1, 1e-3);  // from the floor towards the ball
  }
  // Other velocity minus own: 0 - (-v) is positive. The ball's underside falls 1 m, from -5.5 to
  // -6.5, which at 20 m/s^2 gives about 6.3 m/s.
  EXPECT_GT(onBall.collision.relativeVelocity.y, 3);  // the floor closes on the falling ball
  const Heard& onFloor = find("Floor");
  EXPECT_EQ(onFloor.who, "Floor");
  EXPECT_EQ(onFloor.other, "ball");
  EXPECT_NEAR(onFloor.collision.contacts()[0].normal.y, -1, 1e-3);
  EXPECT_EQ(onFloor.collision.rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_TRUE(log.Contains("listener failed", LogLevel::Error));
  EXPECT_GT(PhysicsWorld::Get().stepCount(), heard[0].stepAtCall);  // simulation carried on
}

TEST_F(ContactTest, TriggersReportEnterWithoutResponseAndCompoundChildrenReportToTheBody) {
  std::vector<Heard> heard;
  GameObject* zone = StaticBox("zone", {0, -2, 0}, {4, 1, 1});
  zone->GetComponent<BoxCollider>()->setIsTrigger(true);
  zone->AddComponent<Recorder>(&heard);
  StaticBox("Floor", {0, -7, 0}, {12, 1, 1})->GetComponent<BoxCollider>()->setBounciness(0);

  GameObject* body = GameObject::Create("body");
  body->transform()->setPosition({0, 0, 0});
  // The body sits on the parent and the collider on the child, so events must reach both objects.
  body->AddComponent<Rigidbody>();
  body->AddComponent<Recorder>(&heard);
  GameObject* part = GameObject::Create("part");
  part->transform()->SetParent(body->transform());
  part->transform()->setLocalPosition({0.5f, 0, 0});
  auto* partCollider = part->AddComponent<SphereCollider>();
  partCollider->setRadius(0.3f);
  partCollider->setBounciness(0);  // one landing, no bounce
  part->AddComponent<Recorder>(&heard);
  RunFrames(1);
  EXPECT_EQ(part->GetComponent<SphereCollider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());
  // The part passes the zone, which spans y = -2.5 to -1.5, and rests at -6.5 + 0.3 = -6.2.
  RunFor(2000);
  // Fell through the trigger, landed on the floor.
  EXPECT_NEAR(part->transform()->position().y, -6.2f, 0.05f);
  std::vector<std::string> seen;
  for (auto& h : heard) seen.push_back(h.who + (h.trigger ? " trigger " : " hit ") + h.other);
  // Sorting removes any dependence on delivery order but keeps duplicates, so a repeated enter
  // would still fail.
  std::sort(seen.begin(), seen.end());
  // The zone hears the child that owns the collider, not the body above it. The floor has no
  // recorder and so adds no line.
  EXPECT_EQ(seen, (std::vector<std::string>{"body hit Floor", "body trigger zone", "part hit Floor",
                                            "part trigger zone", "zone trigger part"}));
}

TEST_F(ContactTest, LayerMatrixDecidesWhatCollides) {
  StaticBox("Floor", {0, -7, 0}, {12, 1, 1});
  GameObject* a = MakeBall("a", {-1, -5, 0}, 0.5f);
  GameObject* b = MakeBall("b", {1, -5, 0}, 0.5f);
  b->setLayer(Layers::Effect3D);
  // Set in one order and read back in the other, so the matrix has to be symmetric.
  Physics::IgnoreLayerCollision(Layers::Effect3D, Layers::Default);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Default, Layers::Effect3D));
  RunFor(1000);
  EXPECT_NEAR(a->transform()->position().y, -6.0f, 0.05f);
  // The floor's underside is at -7.5, so -8 is reached just by passing through it.
  EXPECT_LT(b->transform()->position().y, -8);  // fell through

  // A layer change on a board at rest, where nothing else changes, still counts.
  RunFor(2000);
  // The layer change below must wake the body by itself; a ball still awake would not prove that.
  ASSERT_TRUE(a->GetComponent<Rigidbody>()->IsSleeping());
  a->setLayer(Layers::Effect3D);
  RunFor(1000);
  EXPECT_LT(a->transform()->position().y, -8);
}

TEST_F(JointTest, JointHoldsAndLetsGoWhenEitherEndIsDestroyed) {
  // A link hung from a world point, and a second link hung from the first.
  GameObject* a = MakeBall("a", {0, 0, 0}, 0.25f);
  // With no connected body the joint hangs from a fixed world point, here (0, 1, 0).
  auto* ja = a->AddComponent<CharacterJoint>();
  ja->setAnchor({0, 2, 0});  // local: scale 0.5, so 1 m above the centre
  GameObject* b = MakeBall("b", {0, -1, 0}, 0.25f);
  auto* jb = b->AddComponent<CharacterJoint>();
  jb->setConnectedBody(a->GetComponent<Rigidbody>());
  // The anchor lands at -1 + 2 x 0.5 = 0, the centre of the upper link. Both links therefore start
  // in balance and should barely move.
  jb->setAnchor({0, 2, 0});
  RunFor(2000);
  EXPECT_TRUE(ja->isConnected());
  EXPECT_TRUE(jb->isConnected());
  EXPECT_NEAR(a->transform()->position().y, 0, 0.02f);
  EXPECT_NEAR(b->transform()->position().y, -1, 0.03f);
  int joints = PhysicsWorld::Get().box2d().GetJointCount();
  EXPECT_EQ(joints, 2);
  // Destroying the upper link frees the lower one.
  GameObject::Destroy(a);
  // Destroy takes effect as the frame runs, so the joint is checked after one.
  RunFrames(1);
  EXPECT_FALSE(jb->isConnected());
  EXPECT_EQ(PhysicsWorld::Get().box2d().GetJointCount(), 0);
  float y = b->transform()->position().y;
  RunFor(500);
  // Free fall for half a second covers about 2.5 m. A joint that fell back to a world anchor, as
  // the upper link's does, would hold the ball up.
  EXPECT_LT(b->transform()->position().y, y - 1);
  EXPECT_FALSE(jb->isConnected());  // stays idle, no world anchor appears
}

TEST_F(JointTest, JointComponentsComeAndGoAtRunTime) {
  GameObject* a = MakeBall("a", {0, 0, 0}, 0.25f);
  GameObject* b = MakeBall("b", {1, 0, 0}, 0.25f);
  std::vector<CharacterJoint*> joints;
  // Two joints between the same pair must each get their own Box2D joint.
  for (int i = 0; i < 2; ++i) {
    auto* j = a->AddComponent<CharacterJoint>();
    j->setConnectedBody(b->GetComponent<Rigidbody>());
    joints.push_back(j);
  }
  RunFrames(1);
  EXPECT_EQ(PhysicsWorld::Get().box2d().GetJointCount(), 2);
  // Destroys the components alone; both balls live on and are used again below.
  for (auto* j : joints) GameObject::Destroy(j);
  RunFrames(2);
  EXPECT_EQ(PhysicsWorld::Get().box2d().GetJointCount(), 0);
  // Destroying the body that carries the joint is safe as well.
  auto* j = b->AddComponent<CharacterJoint>();
  j->setConnectedBody(a->GetComponent<Rigidbody>());
  RunFrames(1);
  EXPECT_EQ(PhysicsWorld::Get().box2d().GetJointCount(), 1);
  GameObject::DestroyImmediate(b);
  // Checked without running a frame, so destroying the body must remove its joint at once.
  EXPECT_EQ(PhysicsWorld::Get().box2d().GetJointCount(), 0);
  // Further frames would expose any reference still held to the destroyed body.
  RunFrames(2);
}

TEST_F(ContactTest, TemplatesDeclarePhysicsComponentsByName) {
  LinkPhysicsComponents();
  GameObject* g = GameObject::Create("templated");
  std::string error;
  const auto* rbf = ComponentRegistry::Find("Rigidbody");
  const auto* sf = ComponentRegistry::Find("SphereCollider");
  // Stops here if a factory is missing, since the pointers are dereferenced below.
  ASSERT_TRUE(rbf && sf && ComponentRegistry::Find("BoxCollider") && ComponentRegistry::Find("CapsuleCollider") &&
              ComponentRegistry::Find("MeshCollider"));
  // The factory adds the component to `g` and returns it as a base pointer; the cast confirms the
  // concrete type.
  auto* rb = dynamic_cast<Rigidbody*>((*rbf)(g, {{"type", "Rigidbody"}, {"mass", 2.5}, {"useGravity", false}}, error));
  ASSERT_NE(rb, nullptr) << error;
  EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
  EXPECT_FALSE(rb->useGravity());
  auto* sc = dynamic_cast<SphereCollider*>(
      (*sf)(g, {{"type", "SphereCollider"}, {"radius", 0.25}, {"center", {0, 1, 0}}, {"isTrigger", true}}, error));
  ASSERT_NE(sc, nullptr) << error;
  EXPECT_FLOAT_EQ(sc->radius(), 0.25f);
  EXPECT_TRUE(sc->isTrigger());
  EXPECT_EQ(sc->center(), (Vector3{0, 1, 0}));
  // Bad input is refused without adding anything.
  size_t before = g->componentCount();
  EXPECT_EQ((*sf)(g, {{"radius", "big"}}, error), nullptr);
  // The message has to name the offending field.
  EXPECT_NE(error.find("radius"), std::string::npos);
  // The second point has one coordinate instead of two.
  EXPECT_EQ((*ComponentRegistry::Find("MeshCollider"))(g, {{"points", {{0, 1}, {2}}}}, error), nullptr);
  // A misspelt key is an error rather than silently ignored.
  EXPECT_EQ((*sf)(g, {{"radious", 1}}, error), nullptr);
  EXPECT_EQ(g->componentCount(), before);
}
