/*
 * Checks overlap, sweep and ray queries, first against a fixed scene and then while objects move,
 * scale, hide and disappear. Most tests build the same row of shapes, run a table of queries into
 * a reused result vector and compare object names. The later tests often query right after
 * changing a transform or a switch, without running a frame, so a query has to pick up pending
 * changes before it answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/tests/PhysicsTestKit.h"
#include "testkit/TestKit.h"

using namespace tt;
using namespace tt::test;

namespace {
using QueryTest = EngineTest;

// Overlap results have no promised order, so they are compared as a set; several colliders on one
// object collapse to one name.
std::set<std::string> Names(const std::vector<Collider*>& cs) {
  std::set<std::string> out;
  for (Collider* c : cs) out.insert(c->gameObject()->name());
  return out;
}
// Cast results keep their order and any duplicates, because nearest first is part of what is
// tested.
std::vector<std::string> Names(const std::vector<RaycastHit>& hs) {
  std::vector<std::string> out;
  for (auto& h : hs) out.push_back(h.collider->gameObject()->name());
  return out;
}

// Query masks hold one bit per layer index.
const uint32_t kEntity = 1u << Layers::Entity;
const uint32_t kDefault = 1u << Layers::Default;
const uint32_t kChain = 1u << Layers::Chain;

// A row of shapes along y = 0 and a row of hidden ones along y = 3.
void MakeScene() {
  // The one trigger in the row. It shares the Entity layer with the ball and the mesh, so leaving
  // it out takes the trigger setting, not the mask.
  GameObject* trig = GameObject::Create("trigger");
  trig->setLayer(Layers::Entity);
  trig->transform()->setPosition({-3, 0, 0});
  auto* ts = trig->AddComponent<SphereCollider>();
  ts->setIsTrigger(true);

  MakeBall("ball", {0, 0, 0}, 0.5f)->GetComponent<Rigidbody>()->setUseGravity(false);
  // The sole visible collider on the Default layer, so a kDefault mask selects just this box.
  StaticBox("box", {3, 0, 0}, {1, 1, 1});

  GameObject* cap = GameObject::Create("capsule");
  cap->setLayer(Layers::Chain);
  cap->transform()->setPosition({6, 0, 0});
  cap->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, upright

  GameObject* mesh = GameObject::Create("mesh");
  mesh->setLayer(Layers::Entity);
  mesh->transform()->setPosition({-6, 0, 0});
  // The fourth point lies inside the triangle of the other three, so the convex outline stays a
  // triangle.
  mesh->AddComponent<MeshCollider>()->setPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, {0, 0}});

  // The hidden row covers three cases: a disabled collider, an inactive object and a body with no
  // collider.
  StaticBox("disabled", {0, 3, 0}, {1, 1, 1}, Layers::Entity)->GetComponent<BoxCollider>()->setEnabled(false);
  StaticBox("inactive", {3, 3, 0}, {1, 1, 1}, Layers::Entity)->SetActive(false);
  GameObject* bare = GameObject::Create("bodyOnly");  // a body without colliders
  bare->transform()->setPosition({-3, 3, 0});
  bare->AddComponent<Rigidbody>()->setUseGravity(false);
}
}  // namespace

TEST_F(QueryTest, OverlapSphereTable) {
  MakeScene();
  // The rows work on small margins. A sphere at x = 1.5 with radius 1.1 spans 0.4 to 2.6, just
  // reaching the ball's edge at 0.5 and the box's face at 2.5; with radius 0.3 it misses both. At
  // (6.45, 0.95) the capsule's upper cap centre (6, 0.5) is about 0.64 away, more than 0.5 + 0.05,
  // although the capsule's bounding box would be hit. At y = 0.3 the mesh's right edge is 0.1 from
  // its centre, so a query 0.4 away misses.
  struct Case {
    Vector3 centre;
    float radius;
    uint32_t mask;
    QueryTriggerInteraction q;
    std::set<std::string> expected;
  } cases[] = {
      {{0, 0, 0}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"ball"}},
      {{0.9f, 0, 0}, 0.45f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"ball"}},  // touching edge
      {{1.5f, 0, 0}, 1.1f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"ball", "box"}},
      {{1.5f, 0, 0}, 1.1f, kEntity, QueryTriggerInteraction::UseGlobal, {"ball"}},
      {{1.5f, 0, 0}, 1.1f, kDefault, QueryTriggerInteraction::UseGlobal, {"box"}},
      {{1.5f, 0, 0}, 0.3f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
      {{-1.5f, 0, 0}, 1.1f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"trigger", "ball"}},
      {{-1.5f, 0, 0}, 1.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore, {"ball"}},
      {{6, 0.95f, 0}, 0.1f, kChain, QueryTriggerInteraction::UseGlobal, {"capsule"}},  // rounded end
      {{6.45f, 0.95f, 0}, 0.05f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},  // outside the round
      {{-6, 0.3f, 0}, 0.05f, kEntity, QueryTriggerInteraction::UseGlobal, {"mesh"}},
      {{-5.6f, 0.3f, 0}, 0.05f, kEntity, QueryTriggerInteraction::UseGlobal, {}},  // outside the triangle
      {{0, 3, 0}, 2.0f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},  // hidden row only
      {{1.5f, 3, 0}, 2.0f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
  };
  // Shared by all rows, so each query must replace the earlier contents; leftovers would show up
  // as extra names.
  std::vector<Collider*> found;
  for (const Case& c : cases) {
    Physics::OverlapSphere(c.centre, c.radius, found, c.mask, c.q);
    EXPECT_EQ(Names(found), c.expected) << c.centre.x << "," << c.centre.y << " r=" << c.radius;
  }
  // The global switch decides for UseGlobal.
  PhysicsWorld::Get().setQueriesHitTriggers(false);
  Physics::OverlapSphere({-3, 0, 0}, 0.2f, found);
  EXPECT_TRUE(found.empty());
  Physics::OverlapSphere({-3, 0, 0}, 0.2f, found, Physics::AllLayers, QueryTriggerInteraction::Collide);
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(QueryTest, SphereCastFirstHitAndStartOverlap) {
  MakeScene();
  RaycastHit hit;
  // Straight down onto the ball; the disabled box above it is not seen.
  ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.2f, Vector3::down(), hit, 100));
  EXPECT_EQ(hit.collider->gameObject()->name(), "ball");
  // Distance is the travel of the sphere's centre, 4.3 here, while the point lies on the surface
  // that was hit.
  EXPECT_NEAR(hit.distance, 5 - 0.5f - 0.2f, 0.02f);
  EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3);
  EXPECT_EQ(hit.point.z, 0);
  EXPECT_EQ(hit.rigidbody(), hit.gameObject()->GetComponent<Rigidbody>());
  // Too short, or masked out.
  EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, 0.2f, Vector3::down(), hit, 4));
  // The ball is on the Entity layer, and the box on the Default layer stands at x = 3, clear of
  // the path.
  EXPECT_FALSE(Physics::SphereCast({0, 5, 0}, 0.2f, Vector3::down(), hit, 100, kDefault));
  // Starting inside the box: distance 0, normal against the direction.
  ASSERT_TRUE(Physics::SphereCast({3.2f, 0, 0}, 0.1f, Vector3::right(), hit, 10));
  EXPECT_EQ(hit.collider->gameObject()->name(), "box");
  // The box spans x = 2.5 to 3.5, so the cast starts in overlap. No surface has been crossed,
  // hence the normal is the reversed direction.
  EXPECT_EQ(hit.distance, 0);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5);
}

TEST_F(QueryTest, CastAllTable) {
  MakeScene();
  std::vector<RaycastHit> hits;
  // In the 8 m row the sphere's front stops at -10 + 8 + 0.3 = -1.7, past the trigger but short of
  // the ball's edge at -0.5. In the row at x = 1.5 the swept box spans 0.3 to 2.7: it meets the
  // flat box top at y = 0.5, whereas the ball's highest point in that span is sqrt(0.25 - 0.09) =
  // 0.4, so the ball comes second.
  struct Case {
    bool box;
    Vector3 origin;
    Vector3 dir;
    float distance;
    uint32_t mask;
    QueryTriggerInteraction q;
    std::vector<std::string> expected;  // nearest first
  } cases[] = {
      {false, {-10, 0, 0}, Vector3::right(), 100, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
       {"mesh", "trigger", "ball", "box", "capsule"}},
      {false, {-10, 0, 0}, Vector3::right(), 100, Physics::AllLayers, QueryTriggerInteraction::Ignore,
       {"mesh", "ball", "box", "capsule"}},
      {false, {-10, 0, 0}, Vector3::right(), 100, kEntity | kChain, QueryTriggerInteraction::Ignore,
       {"mesh", "ball", "capsule"}},
      {false, {-10, 0, 0}, Vector3::right(), 8, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
       {"mesh", "trigger"}},
      {true, {3, 20, 0}, Vector3::down(), 100, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"box"}},
      {true, {1.5f, 20, 0}, Vector3::down(), 100, Physics::AllLayers, QueryTriggerInteraction::UseGlobal,
       {"box", "ball"}},  // half size 1.2 reaches both; the ball's round top is met later
      {true, {-10, 3, 0}, Vector3::right(), 100, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
  };
  for (const Case& c : cases) {
    if (c.box) {
      Physics::BoxCastAll(c.origin, {1.2f, 1.2f, 1.2f}, c.dir, hits, Quaternion::identity(), c.distance, c.mask, c.q);
    } else {
      Physics::SphereCastAll(c.origin, 0.3f, c.dir, hits, c.distance, c.mask, c.q);
    }
    EXPECT_EQ(Names(hits), c.expected) << c.origin.x << "," << c.origin.y;
    // Starts at 1, so empty and single results pass; equal distances are allowed.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
  }
  // Distances of the sphere sweep along the row.
  Physics::SphereCastAll({-10, 0, 0}, 0.3f, Vector3::right(), hits, 100, kDefault);
  // Must hold before the first element is read.
  ASSERT_EQ(hits.size(), 1u);
  // The box's near face is at x = 2.5, and the sphere touches it 0.3 early, after 12.2 m.
  EXPECT_NEAR(hits[0].distance, 10 + 2.5f - 0.3f, 0.02f);
  EXPECT_NEAR(hits[0].normal.x, -1, 1e-3);
  EXPECT_NEAR(hits[0].point.x, 2.5f, 0.02f);
}

TEST_F(QueryTest, RaycastSkipsWhatItStartsInAndHonoursMasks) {
  MakeScene();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "ball");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3);
  // The ball is masked out and nothing on the Default layer lies below this point.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit, 100, kDefault));
  std::vector<RaycastHit> hits;
  Physics::RaycastAll({-10, 0, 0}, Vector3::right(), hits, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"mesh", "ball", "box", "capsule"}));
  // Starts at the centre of the box. A ray leaves out the shape it begins in, unlike SphereCast,
  // which reports it at distance 0.
  Physics::RaycastAll({3, 0, 0}, Vector3::right(), hits, 100, kDefault);
  EXPECT_TRUE(hits.empty());
}

TEST_F(QueryTest, MovingAParentMovesAStaticChildCollider) {
  GameObject* stage = GameObject::Create("stage");
  GameObject* step = StaticBox("step", {2, 0, 0}, {1, 1, 1});
  step->transform()->SetParent(stage->transform());
  std::vector<Collider*> found;
  EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f, found), 1);
  stage->transform()->setPosition({0, 4, 0});  // the level raises its stage
  // No frame runs after the parent moves, so the query itself must notice the changed ancestor.
  EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 0.1f, found), 0);
  EXPECT_EQ(Physics::OverlapSphere({2, 4, 0}, 0.1f, found), 1);
  // Resting balls ride a stage that rises under them.
  GameObject* ball = MakeBall("ball", {2, 5, 0}, 0.4f);
  RunFor(2000);
  // The raised step's top is at 4.5, and the ball's radius adds 0.4.
  EXPECT_NEAR(ball->transform()->position().y, 4.9f, 0.05f);
  // Raises the stage 0.02 m per 20 ms frame, about 1 m/s. It ends at 4.98, which puts a riding
  // ball near 5.88; one left asleep would stay at 4.9 or be overrun.
  for (int i = 0; i < 50; ++i) {
    stage->transform()->setPosition({0, 4 + 0.02f * i, 0});
    RunFrames(1, 20);
  }
  EXPECT_GT(ball->transform()->position().y, 5.8f);
}

TEST_F(QueryTest, ScaleChangeRebuildsTheCollider) {
  GameObject* ball = MakeBall("ball", {0, 0, 0}, 0.5f);
  ball->GetComponent<Rigidbody>()->setUseGravity(false);
  std::vector<Collider*> found;
  // The query reaches in to x = 0.7, beyond the ball's radius of 0.5. Doubling the scale makes
  // that radius 1.
  EXPECT_EQ(Physics::OverlapSphere({0.8f, 0, 0}, 0.1f, found), 0);
  ball->transform()->setLocalScale({2, 2, 2});
  EXPECT_EQ(Physics::OverlapSphere({0.8f, 0, 0}, 0.1f, found), 1);
  // A parent's scale counts too.
  GameObject* parent = GameObject::Create("parent");
  // Passing false keeps the local values, so the local scale of 2 survives and the parent's 0.5
  // brings the world radius back to 0.5.
  ball->transform()->SetParent(parent->transform(), false);
  ball->transform()->setLocalPosition({0, 0, 0});
  parent->transform()->setLocalScale({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(Physics::OverlapSphere({0.8f, 0, 0}, 0.1f, found), 0);
  // Reaches in to 0.35, so the shrunken collider is still there and has not simply vanished.
  EXPECT_EQ(Physics::OverlapSphere({0.45f, 0, 0}, 0.1f, found), 1);
}

TEST_F(QueryTest, PhysicsOffHidesAndRestores) {
  GameObject* ball = MakeBall("ball", {0, 0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody>();
  auto* col = ball->GetComponent<SphereCollider>();
  std::vector<Collider*> found;
  // RemovePhysics: collider and gravity off, then a flight moves the transform.
  col->setEnabled(false);
  // With the collider off the body still exists, so gravity and leftover velocity would otherwise
  // pull it off the flight path.
  rb->setUseGravity(false);
  rb->setVelocity(Vector3::zero());
  ball->transform()->setPosition({3, 3, 5});
  RunFrames(3);
  EXPECT_EQ(Physics::OverlapSphere({3, 3, 0}, 0.1f, found), 0);
  // Compared exactly: the frames must not write anything back over the moved transform, including
  // its z of 5.
  EXPECT_EQ(ball->transform()->position(), (Vector3{3, 3, 5}));
  col->setEnabled(true);
  // The collider must reappear where the transform is now, not where it was switched off.
  EXPECT_EQ(Physics::OverlapSphere({3, 3, 0}, 0.1f, found), 1);
  ball->SetActive(false);
  EXPECT_EQ(Physics::OverlapSphere({3, 3, 0}, 0.1f, found), 0);
  ball->SetActive(true);
  EXPECT_EQ(Physics::OverlapSphere({3, 3, 0}, 0.1f, found), 1);
  GameObject::Destroy(ball);
  // Destroy needs a frame to complete; after it, both the collider and the body's registration
  // must be gone.
  RunFrames(1);
  EXPECT_EQ(Physics::OverlapSphere({3, 3, 0}, 0.1f, found), 0);
  EXPECT_EQ(PhysicsWorld::Get().rigidbodyCount(), 0);
}
