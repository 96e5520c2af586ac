/*
 * Runs full simulations and compares resting places, velocities, inertia and allocation counts
 * with values worked out by hand. Balls and walls come from the shared builders, time advances in
 * fixed 20 ms steps, and results are read back through transforms and bodies. Where a push is
 * measured, the test first runs a frame so that the Box2D body exists, and then advances exactly
 * one step per frame.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/tests/PhysicsTestKit.h"
#include "testkit/TestKit.h"

using namespace tt;
using namespace tt::test;

namespace {
using SimulationTest = EngineTest;

// Parallel lists: radii[i] belongs to balls[i].
struct Heap {
  std::vector<GameObject*> balls;
  std::vector<float> radii;
};

// Builds the board and drops `count` balls in rows of six. The largest ball is 1.4 m wide, less
// than the 1.44 m column and 1.5 m row spacing, so none overlap at the start. The outer columns
// reach x = 4.3 at most, inside the walls at 4.4.
Heap DropHeap(int count) {
  MakeBoard();
  Heap h;
  for (int i = 0; i < count; ++i) {
    float r = Random::Range(0.35f, 0.7f);
    int col = i % 6, row = i / 6;
    Vector3 p{-3.6f + col * 1.44f, -3.0f + row * 1.5f, 0};
    // Mass equals the diameter, so the pile mixes masses from 0.7 to 1.4 kg.
    GameObject* b = MakeBall("ball" + std::to_string(i), p, r, r * 2);
    // Every fourth ball is launched the way a drop launches it.
    if (i % 4 == 0) b->GetComponent<Rigidbody>()->setVelocity({0, -18, 0});
    h.balls.push_back(b);
    h.radii.push_back(r);
  }
  return h;
}
}  // namespace

TEST_F(SimulationTest, HeapOfEightyBallsSettlesInsideTheWallsWithoutJitter) {
  Heap heap = DropHeap(80);
  RunFor(12000);
  // Positions after settling, compared one second later to catch slow creep that a velocity check
  // alone could miss.
  std::vector<Vector3> before;
  for (GameObject* b : heap.balls) before.push_back(b->transform()->position());
  RunFor(1000);
  int asleep = 0;
  for (size_t i = 0; i < heap.balls.size(); ++i) {
    Vector3 p = heap.balls[i]->transform()->position();
    float r = heap.radii[i];
    auto* rb = heap.balls[i]->GetComponent<Rigidbody>();
    SCOPED_TRACE(heap.balls[i]->name());
    // Each limit is moved in by the ball's own radius; the 0.02 m slack allows for slight overlap
    // at resting contacts.
    EXPECT_GE(p.x, -4.4f + r - 0.02f);
    EXPECT_LE(p.x, 4.4f - r + 0.02f);
    EXPECT_GE(p.y, -6.5f + r - 0.02f);
    EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
    EXPECT_LT(Vector3::Distance(p, before[i]), 0.002f) << "still creeping";
    asleep += rb->IsSleeping() ? 1 : 0;
  }
  // Up to four balls may still be awake, but those must pass the speed and creep limits too.
  EXPECT_GE(asleep, 76);
}

TEST_F(SimulationTest, FastBallsDoNotTunnelThroughFloorOrWalls) {
  MakeBoard();
  GameObject* down = MakeBall("down", {0, 0, 0}, 0.35f);
  GameObject* side = MakeBall("side", {0, -5.5f, 0}, 0.35f);
  down->GetComponent<Rigidbody>()->setVelocity({0, -200, 0});  // 4 m per step
  // At 5 m per step the ball could jump the 1 m thick wall between two steps, so the contact has
  // to be found along the path.
  side->GetComponent<Rigidbody>()->setVelocity({250, 0, 0});
  RunFor(2000);
  EXPECT_GT(down->transform()->position().y, -6.5f);
  EXPECT_LT(side->transform()->position().x, 4.4f);
}

TEST_F(SimulationTest, PoseIsWrittenBackAndZIsKeptForDrawing) {
  GameObject* b = MakeBall("b", {1, 2, 3}, 0.5f);
  b->transform()->setRotation(Quaternion::Euler(-90, 0, 0));
  RunFor(500);
  Vector3 p = b->transform()->position();
  // 0.5 x 20 x 0.5^2 = 2.5 m, from y = 2 to about -0.5.
  EXPECT_LT(p.y, 0.5f);  // fell about 2.5 m at 20 m/s^2
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 3);
  // Spinning in the plane keeps the tilt the template gave.
  auto* rb = b->GetComponent<Rigidbody>();
  rb->setUseGravity(false);
  // Half a turn per second, so 90 degrees in the 500 ms below.
  rb->setAngularVelocity({0, 0, Mathf::PI});
  RunFor(500);
  Quaternion expected = Quaternion::AngleAxis(90, Vector3::forward()) * Quaternion::Euler(-90, 0, 0);
  // The turn is applied in world space on top of the tilt, hence its place on the left. The 3
  // degrees leave room for the default angular drag, which costs about 1 degree.
  EXPECT_LT(Quaternion::Angle(b->transform()->rotation(), expected), 3.0f);
}

TEST_F(SimulationTest, CodeThatMovesATransformTeleportsItsBody) {
  GameObject* b = MakeBall("b", {0, 0, 0}, 0.5f);
  auto* rb = b->GetComponent<Rigidbody>();
  rb->setUseGravity(false);
  // Creates the body first, so the move below has to shift an existing body rather than set its
  // starting place.
  RunFrames(2);
  b->transform()->setPosition({2, 3, 0});
  RunFrames(1);
  EXPECT_NEAR(rb->position().x, 2, 1e-4);
  EXPECT_NEAR(rb->position().y, 3, 1e-4);
  // A moved ancestor counts as well.
  GameObject* parent = GameObject::Create("parent");
  b->transform()->SetParent(parent->transform());
  parent->transform()->setPosition({-1, 0, 0});
  RunFrames(1);
  // The ball keeps its world x of 2 when attached, and the parent's move of -1 takes it to 1.
  EXPECT_NEAR(rb->position().x, 1, 1e-4);
}

TEST_F(SimulationTest, GravitySwitchKinematicAndFrozenRotation) {
  GameObject* a = MakeBall("a", {-2, 0, 0}, 0.5f);
  GameObject* k = MakeBall("k", {0, 0, 0}, 0.5f);
  GameObject* f = MakeBall("f", {2, 0, 0}, 0.5f);
  a->GetComponent<Rigidbody>()->setUseGravity(false);
  k->GetComponent<Rigidbody>()->setIsKinematic(true);
  auto* fr = f->GetComponent<Rigidbody>();
  fr->setFreezeRotation(true);
  fr->setUseGravity(false);
  // Rotation is frozen before the spin is set, and the spin must still have no effect.
  fr->setAngularVelocity({0, 0, 5});
  RunFor(500);
  EXPECT_FLOAT_EQ(a->transform()->position().y, 0);
  EXPECT_FLOAT_EQ(k->transform()->position().y, 0);
  EXPECT_LT(Quaternion::Angle(f->transform()->rotation(), Quaternion::identity()), 0.01f);
  // Gravity back on: it falls.
  a->GetComponent<Rigidbody>()->setUseGravity(true);
  // A body at rest for half a second may have fallen asleep, and Box2D applies no gravity to
  // sleeping bodies, so the switch has to wake it. Falling for 0.2 s gives about 0.4 m.
  RunFor(200);
  EXPECT_LT(a->transform()->position().y, -0.1f);
}

TEST_F(SimulationTest, ExplicitMassAndSolidSphereInertia) {
  MakeBall("b", {0, 0, 0}, 0.5f, 3.0f);
  RunFrames(1);
  b2Body* body = nullptr;
  // The scene holds a single dynamic body, so the type is enough to find it.
  for (b2Body* x = PhysicsWorld::Get().box2d().GetBodyList(); x; x = x->GetNext())
    if (x->GetType() == b2_dynamicBody) body = x;
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
  // A solid sphere: 2/5 x 3 x 0.5^2 = 0.3. A flat disc, the usual result for a Box2D circle, would
  // give 0.375.
  EXPECT_NEAR(body->GetInertia(), 0.4f * 3.0f * 0.25f, 1e-5);
}

TEST_F(SimulationTest, ForceModes) {
  // The expected speeds are 0.1, 0.2, 5 and 10: mass divides Force and Impulse, and the step time
  // scales Force and Acceleration.
  struct Case {
    ForceMode mode;
    float expectedVx;  // after one step, mass 2, push 10
  } cases[] = {{ForceMode::Force, 10 * 0.02f / 2}, {ForceMode::Acceleration, 10 * 0.02f},
               {ForceMode::Impulse, 10 / 2.0f}, {ForceMode::VelocityChange, 10}};
  for (const Case& c : cases) {
    GameObject* b = MakeBall("b", {0, 0, 0}, 0.5f, 2.0f);
    auto* rb = b->GetComponent<Rigidbody>();
    rb->setUseGravity(false);
    RunFrames(1, 20);
    rb->AddForce({10, 0, 0}, c.mode);
    RunFrames(1, 20);
    EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4) << static_cast<int>(c.mode);
    RunFrames(1, 20);  // a force acts for one step only
    EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4) << static_cast<int>(c.mode);
    // Removed at once, because the next ball starts in the same place and would collide with it.
    GameObject::DestroyImmediate(b);
  }
}

TEST_F(SimulationTest, ExplosionFalloffTable) {
  // Full force gives 100 x 0.02 / 2 = 1 m/s, which the falloff then scales: at distance 1 of 4 it
  // is 1 - 1/4 = 0.75.
  struct Case {
    Vector3 body;
    float radius;
    Vector3 expected;  // velocity change, force 100, mass 2, Force mode (one 20 ms step)
  } cases[] = {
      {{0, 0, 0}, 4, {0, 1.0f, 0}},           // d = 0: straight up, full force
      {{2, 0, 0}, 4, {0.5f, 0, 0}},           // half way: half force
      {{0, -1, 0}, 4, {0, -0.75f, 0}},        // along (body - centre)
      {{4, 0, 0}, 4, {0, 0, 0}},              // at the radius: nothing
      {{5, 0, 0}, 4, {0, 0, 0}},              // beyond: nothing
      {{30, 0, 0}, 0, {1.0f, 0, 0}},          // radius 0 reaches everywhere
  };
  for (const Case& c : cases) {
    Vector3 dv = Rigidbody::ExplosionVelocityChange(100, {0, 0, 0}, c.radius, 0, ForceMode::Force, c.body, 2);
    // At d = 0 there is no direction to normalise, and dividing by zero would give NaN.
    EXPECT_FALSE(std::isnan(dv.x) || std::isnan(dv.y));
    EXPECT_NEAR(dv.x, c.expected.x, 1e-5) << c.body.x << "," << c.body.y;
    EXPECT_NEAR(dv.y, c.expected.y, 1e-5) << c.body.x << "," << c.body.y;
  }
  // The same through a live body: one step of force, then it coasts.
  GameObject* b = MakeBall("b", {2, 0, 0}, 0.5f, 2);
  auto* rb = b->GetComponent<Rigidbody>();
  rb->setUseGravity(false);
  RunFrames(1, 20);
  rb->AddExplosionForce(100, {0, 0, 0}, 4);
  RunFrames(1, 20);
  EXPECT_NEAR(rb->velocity().x, 0.5f, 1e-4);
  RunFrames(1, 20);
  EXPECT_NEAR(rb->velocity().x, 0.5f, 1e-4);
}

TEST_F(SimulationTest, StepsAllocateNothingOnceWarm) {
  Heap heap = DropHeap(80);
  RunFor(1500);  // warm: contacts made, buffers grown, heap still moving
  // Filled once before counting starts, so the vectors already have capacity when the loop reuses
  // them.
  std::vector<Collider*> found;
  std::vector<RaycastHit> hits;
  Physics::OverlapSphere({0, -5, 0}, 2, found);
  Physics::SphereCastAll({0, 5, 0}, 0.4f, Vector3::down(), hits, 20);
  // Created after all the warm-up, so setup allocations stay out of the count.
  AllocationCounter allocations;
  for (int i = 0; i < 25; ++i) {
    // Pushes a different ball each frame, so waking and new contacts are covered as well as quiet
    // steps.
    heap.balls[static_cast<size_t>(i)]->GetComponent<Rigidbody>()->AddExplosionForce(300, {0, -6, 0}, 4);
    RunFrames(1, 20);
    Physics::OverlapSphere({0, -5, 0}, 2, found);
    Physics::SphereCastAll({0, 5, 0}, 0.4f, Vector3::down(), hits, 20);
  }
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_GT(PhysicsWorld::Get().stepCount(), 0);
  EXPECT_EQ(PhysicsWorld::Get().rigidbodyCount(), 80);
}
