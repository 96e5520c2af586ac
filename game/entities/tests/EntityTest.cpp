/*
 * Exercises pooled entities from the moment they ask for a model until they are reset or disposed,
 * using ProbeBody and the small item table from the fixture. InitModel looks up the table row and
 * then loads the prefab, so the model normally arrives on a later frame; until then position,
 * switches and mass live in caches on the entity and are applied on arrival. Reset hands the model
 * back to the asset layer and makes old handles read null, while Dispose destroys it. The later
 * tests cover colliders and forces, collision callbacks, joints, the selection marker and the
 * vertical speed estimate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "game/entities/EntityBase.h"
#include "game/entities/tests/EntityFixture.h"

namespace game::test {
namespace {

using Utils::Address::AddressMgr;

class EntityTest : public EntityFixture {};

// ------------------------------------------------------------ model loading

TEST_F(EntityTest, ModelArrivesOnALaterFrameWithTheCachedPose) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  ASSERT_TRUE(body);
  body->SetPos({1, 2, 0});
  body->SetRotation(tt::Vector3{0, 0, 30});
  body->SetLocalScale({3, 3, 3});
  body->InitModel(kBody);

  // Nothing exists yet; reads come from the cache.
  EXPECT_FALSE(body->ModelReady);
  EXPECT_EQ(body->gameObj(), nullptr);
  EXPECT_TRUE(Near(body->Pos(), {1, 2, 0}));
  EXPECT_TRUE(Near(body->LocalScale(), {3, 3, 3}));

  // RunUntilReady gives the number of frames taken, or -1 when the limit passes, so a value above
  // zero means the model arrived.
  EXPECT_GT(RunUntilReady(*body), 0);
  ASSERT_NE(body->gameObj(), nullptr);
  EXPECT_EQ(body->arrivals, 1);
  EXPECT_EQ(body->transform()->parent(), CommonRoot::Balls.get());
  // Compared through arrivalPos because gravity may already have moved the transform during the
  // frame in which the model arrived.
  EXPECT_TRUE(Near(body->arrivalPos, {1, 2, 0}));
  EXPECT_NEAR(body->transform()->eulerAngles().z, 30, 1e-3);
  // The base leaves scale to the subclasses: the template's own scale stays.
  EXPECT_TRUE(Near(body->transform()->localScale(), {1, 1, 1}));

  // Once ready, writes go to the transform.
  body->SetPos({-2, 1, 0});
  EXPECT_TRUE(Near(body->transform()->position(), {-2, 1, 0}));
}

// The cached rotation has to start as identity, because it is written to the model even when
// nobody set it.
TEST_F(EntityTest, NeverRotatedEntityArrivesUnrotated) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  body->InitModel(kBody);
  ASSERT_GT(RunUntilReady(*body), 0);
  EXPECT_EQ(body->transform()->rotation(), tt::Quaternion::identity());
}

// The fixture's table holds only ids 500 to 502, so the lookup for 999 finds no row and no load
// may be started.
TEST_F(EntityTest, MissingItemRowLogsAndLoadsNothing) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  body->InitModel(999);
  RunFrames(5);
  // The text is matched exactly, including the leading space and the full-width colon.
  EXPECT_TRUE(log.Contains(" Items == null ID ：999"));
  EXPECT_FALSE(body->ModelReady);
  EXPECT_EQ(body->m_AddressGObj, nullptr);
}

// The lookup is still pending when the entity returns to the pool. If its answer were accepted, an
// idle entity would acquire a model nobody asked for, and a later user would inherit it.
TEST_F(EntityTest, TableAnswerForAnEarlierUseIsIgnored) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  body->InitModel(kBody);  // the table is not loaded yet: answered on a later frame
  PoolMgr::Reset(body);
  RunFrames(5);
  EXPECT_EQ(body->arrivals, 0);
  EXPECT_EQ(body->m_AddressGObj, nullptr);
}

// ------------------------------------------------------ pool and lifecycle

TEST_F(EntityTest, ResetParksHandsTheModelBackAndTheStaleHandleReadsNull) {
  // Follows one entity and one model through a full round trip. The entity goes to its pool and
  // the model to the idle list of its asset key, so the next Get and InitModel find both without
  // waiting a frame.
  auto body = LoadedBody(kBody, {1, 1, 0});
  ASSERT_TRUE(body->ModelReady);
  tt::GameObject* model = body->gameObj();
  PoolHandle<ProbeBody> handle(body);
  ASSERT_EQ(handle.get(), body.get());

  PoolMgr::Reset(body);
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_FALSE(body->ModelReady);
  EXPECT_EQ(body->gameObj(), nullptr);
  EXPECT_EQ(body->m_AddressGObj, nullptr);
  EXPECT_TRUE(Near(body->Pos(), EntityBase::kParkPos));
  EXPECT_TRUE(Near(model->transform()->position(), {-5000, -5000, 0}));
  EXPECT_EQ(AddressMgr::Instance().m_AllAddress[EntityBase::ItemAssetKey("Test/Body")].IdleObjs.size(), 1u);

  // Reuse: the same entity from the pool, the same model from the idle list, at once.
  auto again = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  EXPECT_EQ(again.get(), body.get());
  PoolHandle<ProbeBody> fresh(again);
  again->SetPosition({2, 3, 0});
  again->InitModel(kBody);
  EXPECT_TRUE(again->ModelReady);
  EXPECT_EQ(again->gameObj(), model);
  EXPECT_TRUE(Near(model->transform()->position(), {2, 3, 0}));
  // The old handle points at the same object as the fresh one, yet must stay null: a handle
  // belongs to one use of an entity, not to its address.
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_EQ(fresh.get(), again.get());
}

// With no load made there is no m_AddressGObj to hand back, so Reset logs that once and still
// parks the cached position.
TEST_F(EntityTest, ResetWithoutALoadWarnsOnceAndParks) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  body->SetPos({3, 3, 0});
  PoolMgr::Reset(body);
  EXPECT_EQ(CountLog("m_AddressGObj  == null"), 1);
  EXPECT_TRUE(Near(body->Pos(), {-5000, -5000, 0}));
}

TEST_F(EntityTest, ResetBeforeArrivalLeavesTheLateModelParked) {
  auto body = LoadedBody();  // warm the table
  PoolMgr::Reset(body);
  auto other = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  // Table cached, idle model taken by this load: start a second, truly async one.
  auto second = std::make_shared<ProbeBody>();
  // Takes the single idle model left by the reset, so the load on the next line has nothing to
  // reuse and must wait for a frame.
  other->InitModel(kBody);
  second->InitModel(kBody);
  ASSERT_FALSE(second->ModelReady);
  // Called on the entity directly, since it was built with make_shared and did not come from the
  // pool.
  second->Reset();
  RunFrames(3);
  EXPECT_EQ(second->arrivals, 0);
  EXPECT_FALSE(second->ModelReady);
}

// The Ref reads null once its object is destroyed. One frame is run before that check, whereas the
// entity's own state changes at once.
TEST_F(EntityTest, DisposeDestroysTheModel) {
  auto body = LoadedBody();
  tt::Ref<tt::GameObject> model(body->gameObj());
  PoolMgr::Dispose(body);
  EXPECT_TRUE(Near(body->Pos(), EntityBase::kDisposePos));
  EXPECT_FALSE(body->ModelReady);
  RunFrames(1);
  EXPECT_EQ(model.get(), nullptr);
  // A disposed entity never comes back from the pool.
  EXPECT_NE(PoolMgr::Get<ProbeBody>(::PoolType::Unit).get(), body.get());
}

TEST_F(EntityTest, ResetForgetsEverythingOfTheModel) {
  auto body = LoadedBody();
  ASSERT_TRUE(body->m_Rigidbody);
  UnitBehaviour* unit = body->unitBehaviour();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Entity(), body.get());
  int calls = 0;
  unit->AddCollisonEnterCallBack([&](const tt::Collision&) { ++calls; });
  // Kept as a raw pointer because Reset clears the entity's reference. The parked model is not
  // destroyed, so the body can still be inspected afterwards.
  tt::Rigidbody* rb = body->m_Rigidbody.get();

  PoolMgr::Reset(body);
  EXPECT_EQ(unit->Entity(), nullptr);
  EXPECT_FALSE(unit->m_OnCollisonEnterListen);
  EXPECT_EQ(body->unitBehaviour(), nullptr);
  EXPECT_EQ(body->m_Rigidbody.get(), nullptr);
  EXPECT_EQ(body->FirstCollider(), nullptr);
  // The parked model now belongs to the asset layer: nothing here moves it.
  body->AddForce();
  EXPECT_TRUE(Near(rb->velocity(), {0, 0, 0}));
  EXPECT_FALSE(rb->useGravity());
  // The force request must not be remembered either, or it could be applied to the model of the
  // entity's next use.
  EXPECT_EQ(body->NeedFly, EntityPhysic::Fly::None);
}

// A position exactly on a limit counts as inside: y may run from -26.5 to 25.5 and x from -24.4 to
// 24.4, while z is not considered. The entity has no model here, so the position comes from its
// cache.
TEST_F(EntityTest, OutOfMapBoundsAreExclusive) {
  struct Case {
    tt::Vector3 pos;
    bool out;
  } cases[] = {
      {{0, 25.5f, 0}, false},   {{0, 25.51f, 0}, true},  {{0, -26.5f, 0}, false}, {{0, -26.51f, 0}, true},
      {{24.4f, 0, 0}, false},   {{24.41f, 0, 0}, true},  {{-24.4f, 0, 0}, false}, {{-24.41f, 0, 0}, true},
      {{0, 0, 9999}, false},
  };
  auto body = std::make_shared<ProbeBody>();
  for (const Case& c : cases) {
    body->SetPos(c.pos);
    EXPECT_EQ(body->IsOutMap(), c.out) << c.pos.x << ", " << c.pos.y;
    // The physics entity tests where it is, not the argument.
    EXPECT_EQ(body->IsOutMap(tt::Vector3{1000, 1000, 0}), c.out);
  }
}

// ---------------------------------------------------------------- physics

TEST_F(EntityTest, ColliderSwitchActsOnTheFirstColliderInOrder) {
  // The kinds are bits, so one number describes a set of colliders. The switch picks the first one
  // present in the order sphere, box, capsule, mesh: B | C | M is 14 and only the box (2) may go
  // off.
  enum Kind { S = 1, B = 2, C = 4, M = 8 };
  struct Case {
    int present;
    int expectedOff;
  } cases[] = {
      {S | B | C | M, S}, {B | C | M, B}, {C | M, C}, {M, M}, {B | M, B}, {S | M, S}, {0, 0},
  };
  for (const Case& c : cases) {
    tt::GameObject* go = tt::GameObject::Create("Body");
    go->AddComponent<tt::Rigidbody>();
    std::vector<std::pair<int, tt::Collider*>> colliders;
    if (c.present & S) colliders.push_back({S, go->AddComponent<tt::SphereCollider>()});
    if (c.present & B) colliders.push_back({B, go->AddComponent<tt::BoxCollider>()});
    if (c.present & C) colliders.push_back({C, go->AddComponent<tt::CapsuleCollider>()});
    if (c.present & M) colliders.push_back({M, go->AddComponent<tt::MeshCollider>()});
    auto body = std::make_shared<ProbeBody>();
    // Calls the arrival hook by hand, so each combination can be built in code without a prefab or
    // a wait.
    body->InstantiateSuccess(go);
    body->Setm_SphereColliderEnable(false);
    // Also holds for the row with no colliders, so the answer comes from the stored switch and not
    // from a component.
    EXPECT_FALSE(body->m_SphereColliderEnable());
    // A collider must be enabled exactly when it is not the expected one, so this catches both a
    // wrong choice and a switch that turns off several.
    for (auto& [kind, col] : colliders) EXPECT_EQ(col->enabled(), kind != c.expectedOff) << c.present << " " << kind;
    body->Setm_SphereColliderEnable(true);
    for (auto& [kind, col] : colliders) EXPECT_TRUE(col->enabled());
  }
}

// The setters run before there is a body or collider to act on, so their values must wait in the
// entity. The template's mass of 2 then gives way to 7, and only the sphere is off because it
// comes first.
TEST_F(EntityTest, SwitchesSetBeforeArrivalAreAppliedOnArrival) {
  auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
  body->Setm_UseGravity(false);
  body->Setm_SphereColliderEnable(false);
  body->SetMass(7);
  body->InitModel(kBody);
  ASSERT_GT(RunUntilReady(*body), 0);
  ASSERT_TRUE(body->m_Rigidbody);
  EXPECT_FALSE(body->m_Rigidbody->useGravity());
  EXPECT_FALSE(body->m_SphereCollider->enabled());
  EXPECT_TRUE(body->m_BoxCollider->enabled());
  EXPECT_FLOAT_EQ(body->m_Rigidbody->mass(), 7);
}

// An untouched mass must not overwrite the template's value of 2 on arrival; only an explicit
// SetMass replaces it.
TEST_F(EntityTest, TemplateMassStaysUnlessCodeSetsOne) {
  auto body = LoadedBody();
  EXPECT_FLOAT_EQ(body->m_Rigidbody->mass(), 2);
  body->SetMass(5);
  EXPECT_FLOAT_EQ(body->m_Rigidbody->mass(), 5);
  EXPECT_FLOAT_EQ(body->Mass(), 5);
}

// This prefab has no sphere, so the box is its first collider and the one that gets switched,
// while the mesh collider stays on throughout.
TEST_F(EntityTest, AddAndRemovePhysics) {
  auto body = LoadedBody(kBoxMesh);
  tt::Rigidbody* rb = body->m_Rigidbody.get();
  ASSERT_NE(rb, nullptr);
  body->AddForce();
  // Read without running a frame, so AddForce must set the velocity directly and not wait for a
  // physics step.
  EXPECT_TRUE(Near(rb->velocity(), {0, -18, 0}));

  body->RemovePhysics();
  EXPECT_FALSE(rb->useGravity());
  EXPECT_FALSE(body->m_BoxCollider->enabled());
  EXPECT_TRUE(body->m_MeshCollider->enabled());
  EXPECT_TRUE(Near(rb->velocity(), {0, 0, 0}));

  // Gives the body some speed first, so that the zero velocity checked below can only come from
  // AddPhysics.
  body->SetVelocity({1, 2, 0});
  body->AddPhysics();
  EXPECT_TRUE(rb->useGravity());
  EXPECT_TRUE(body->m_BoxCollider->enabled());
  EXPECT_TRUE(Near(rb->velocity(), {0, 0, 0}));
}

// The plain prefab has no components, so each call must cope with a missing body. The gravity and
// collider switches still change, because they are stored on the entity itself.
TEST_F(EntityTest, WithoutBodyOrCollidersOnlyTheCachesChange) {
  auto body = LoadedBody(kPlain);
  ASSERT_TRUE(body->ModelReady);
  EXPECT_EQ(body->m_Rigidbody.get(), nullptr);
  body->AddForce();
  body->AddExplosionForce({0, 0, 0}, 4, 100);
  body->RemovePhysics();
  EXPECT_FALSE(body->m_UseGravity());
  EXPECT_FALSE(body->m_SphereColliderEnable());
  body->AddPhysics();
  EXPECT_TRUE(body->m_UseGravity());
  // The component is added when the template has none.
  EXPECT_NE(body->gameObj()->GetComponent<UnitBehaviour>(), nullptr);
}

TEST_F(EntityTest, ExplosionPushesTheBodyAway) {
  auto body = LoadedBody(kBody, {1, 0, 0});
  body->RemovePhysics();  // no gravity, so the push is all there is
  // RemovePhysics also switched off the first collider, which is the sphere here, so it is turned
  // on again.
  body->m_SphereCollider->setEnabled(true);
  body->AddExplosionForce({0, 0, 0}, 4, 500);
  RunFrames(2, 20);
  // The body stands one unit to the right of the blast centre, so being pushed away means a
  // positive x speed.
  EXPECT_GT(body->m_Rigidbody->velocity().x, 0);
}

// ------------------------------------------------------- collision forwarding

TEST_F(EntityTest, CollisionBeginsReachTheEntityCallback) {
  tt::GameObject* floor = tt::GameObject::Create("Floor");
  floor->transform()->setPosition({0, -2, 0});
  // The box is one unit high and centred at y = -2, so its top is at -1.5 and the body starts
  // clear of it and has to fall to make contact.
  floor->AddComponent<tt::BoxCollider>()->setSize({10, 1, 1});

  auto body = LoadedBody(kBody, {0, 0, 0});
  body->AddPhysics();
  std::vector<tt::GameObject*> hits;
  EntityBase* seenEntity = nullptr;
  UnitBehaviour* unit = body->unitBehaviour();
  unit->AddCollisonEnterCallBack([&](const tt::Collision& c) {
    hits.push_back(c.gameObject);
    // Entity() is read inside the callback to show that the link from behaviour to entity is in
    // place while a collision is being reported.
    seenEntity = unit->Entity();
  });
  RunFor(1500, 20);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), floor);
  EXPECT_EQ(seenEntity, body.get());

  // Removed: further begins are dropped.
  unit->RemoveCollisonEnterCallBack();
  hits.clear();
  body->SetVelocity({0, 20, 0});
  RunFor(2000, 20);
  EXPECT_TRUE(hits.empty());
}

// Feeds an empty collision record straight to the behaviour, so no physics is involved. The
// function being run must survive having its own slot overwritten or cleared, since it still uses
// its captures.
TEST_F(EntityTest, CallbackMayReplaceOrRemoveItselfWhileRunning) {
  auto body = LoadedBody();
  UnitBehaviour* unit = body->unitBehaviour();
  tt::Collision record;
  int first = 0, second = 0;
  unit->AddCollisonEnterCallBack([&](const tt::Collision&) {
    ++first;
    unit->AddCollisonEnterCallBack([&](const tt::Collision&) { ++second; });
  });
  // The first call runs the outer callback, which installs the inner one without running it. The
  // second call reaches only the inner one, leaving both counters at 1.
  unit->OnCollisionEnter(record);
  unit->OnCollisionEnter(record);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  unit->AddCollisonEnterCallBack([&](const tt::Collision&) {
    ++first;
    unit->RemoveCollisonEnterCallBack();
  });
  // The first call raises the counter to 2 and clears the slot, so the second finds no listener
  // and does nothing.
  unit->OnCollisionEnter(record);
  unit->OnCollisionEnter(record);
  EXPECT_EQ(first, 2);
  EXPECT_FALSE(unit->m_OnCollisonEnterListen);

  // A callback that keeps itself stays installed.
  unit->AddCollisonEnterCallBack([&](const tt::Collision&) { ++second; });
  unit->OnCollisionEnter(record);
  unit->OnCollisionEnter(record);
  // The counter stood at 1 from the replaced callback above, and two more calls bring it to 3.
  EXPECT_EQ(second, 3);
}

// ---------------------------------------------------------- joints, marker

TEST_F(EntityTest, TryRemoveJointClearsJointsBodiesAndLinksLastFirst) {
  auto body = LoadedBody();
  auto a = LoadedBody(kBody, {2, 0, 0});
  auto b = LoadedBody(kBody, {4, 0, 0});
  int i0 = -1, i1 = -1;
  // The index comes back through the reference argument and is the joint's place in the entity's
  // list. SetRelevanceRig uses the same number to choose which joint to connect.
  tt::CharacterJoint* j0 = body->AddCharacterJoint(i0);
  tt::CharacterJoint* j1 = body->AddCharacterJoint(i1);
  ASSERT_NE(j0, nullptr);
  ASSERT_NE(j1, nullptr);
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 1);
  body->SetRelevanceRig(a->m_Rigidbody.get(), 0);
  body->SetRelevanceRig(b->m_Rigidbody.get(), 1);
  EXPECT_EQ(j0->connectedBody(), a->m_Rigidbody.get());
  EXPECT_EQ(j1->connectedBody(), b->m_Rigidbody.get());

  std::vector<int> order;
  auto l1 = std::make_shared<ProbeLink>(&order, 1);
  auto l2 = std::make_shared<ProbeLink>(&order, 2);
  // Links are handed over as raw pointers, so l1 and l2 have to stay alive in the test until
  // TryRemoveJoint has called them.
  body->SetBeChain(l1.get());
  body->SetBeChain(l2.get());

  tt::Ref<tt::CharacterJoint> r0(j0), r1(j1);
  body->TryRemoveJoint();
  // The links were added as 1 then 2 and must be released in the opposite order.
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_TRUE(body->m_HingeJoints.empty());
  EXPECT_TRUE(body->m_RelevaRigidbodys.empty());
  EXPECT_TRUE(body->m_BeChains.empty());
  // The entity's lists empty at once, but the joint components are checked only after a frame has
  // run.
  RunFrames(1);
  EXPECT_EQ(r0.get(), nullptr);
  EXPECT_EQ(r1.get(), nullptr);
}

TEST_F(EntityTest, SelectionMarkerShowsAndHides) {
  auto body = LoadedBody();
  // The Body prefab gives its UnitBehaviour no "select" path, so the marker is found through the
  // child named Select, which starts inactive.
  tt::GameObject* marker = body->unitBehaviour()->m_Select.get();
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->activeSelf());
  body->BeSelect();
  EXPECT_TRUE(marker->activeSelf());
  body->SelectRemove();
  EXPECT_FALSE(marker->activeSelf());
  // Without a model both do nothing.
  auto bare = std::make_shared<ProbeBody>();
  bare->BeSelect();
  bare->SelectRemove();
}

// ----------------------------------------------------------- vertical speed

TEST_F(EntityTest, VerticalSpeedAveragesTheLastTwoReadings) {
  // The raw speed is the change in y divided by the step in milliseconds. The second update gives
  // -2 / 20 = -0.1, averaged with the earlier 0 to -0.05; the third gives -0.1 again, so the
  // average settles at -0.1.
  auto body = std::make_shared<ProbeBody>();
  body->SetMeshPosition({0, 0, 0});
  body->UpdateState(20);
  body->SetMeshPosition({0, -2, 0});
  body->UpdateState(20);  // -0.1 per ms now, 0 before
  EXPECT_FLOAT_EQ(body->nowVelocity, -0.1f);
  EXPECT_FLOAT_EQ(body->m_RealYVelocity, -0.05f);
  body->SetMeshPosition({0, -4, 0});
  body->UpdateState(20);
  EXPECT_FLOAT_EQ(body->m_RealYVelocity, -0.1f);
  EXPECT_FLOAT_EQ(body->lastPos, -4);
}

// Dividing by a zero or NaN step would spread infinity or NaN into every later average, so such a
// step must leave the readings untouched.
TEST_F(EntityTest, ZeroOrNegativeStepLeavesTheSpeedFinite) {
  for (float step : {0.0f, -16.0f, std::nanf("")}) {
    auto body = std::make_shared<ProbeBody>();
    body->SetMeshPosition({0, 1, 0});
    body->UpdateState(20);
    const float before = body->m_RealYVelocity;
    body->SetMeshPosition({0, 5, 0});
    body->UpdateState(step);
    EXPECT_TRUE(std::isfinite(body->m_RealYVelocity)) << step;
    EXPECT_TRUE(std::isfinite(body->nowVelocity)) << step;
    EXPECT_FLOAT_EQ(body->m_RealYVelocity, before) << step;
    // The next real step measures from the last real reading.
    body->UpdateState(20);
    // The last real reading was y = 1, so the move to 5 gives 4 / 20 = 0.2. Had the bad step
    // stored 5 as the last position, this would be 0.
    EXPECT_FLOAT_EQ(body->nowVelocity, 0.2f) << step;
  }
}

TEST_F(EntityTest, TemplateReferencesResolveByPath) {
  Write("Prefabs/Test/Refs.prefab", R"({"name": "Refs",
    "components": [{"type": "UnitBehaviour", "numberParent": "Model/Num", "select": "Marker"}],
    "children": [{"name": "Model", "children": [{"name": "Num"}]}, {"name": "Marker"}, {"name": "Number"}]})");
  // The table is rewritten before the first InitModel, which is what triggers its loading, so the
  // new row 503 is there when it is read.
  Write("DataTables/Tables/Items.txt",
        "id|Type|AssetPath|SpritePath\n500|0|Test/Body|\n503|0|Test/Refs|\n");
  auto body = LoadedBody(503);
  UnitBehaviour* unit = body->unitBehaviour();
  ASSERT_NE(unit, nullptr);
  // The path leads to the nested Num node and not to the top-level child called Number. "effect"
  // has no entry in this prefab, so m_Effect stays null.
  EXPECT_EQ(unit->m_NumberParent.get(), body->transform()->Find("Model/Num"));
  EXPECT_EQ(unit->m_Select.get(), body->transform()->Find("Marker")->gameObject());
  EXPECT_EQ(unit->m_Effect.get(), nullptr);
}

}  // namespace
}  // namespace game::test
