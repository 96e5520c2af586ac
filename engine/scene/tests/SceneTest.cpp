/*
 * Checks the scene tree through its public calls: hook order, references to dead objects,
 * parenting, cached poses, the active state, lookup by name, scene unloading and camera
 * projection. Hooks that run inside a call are asserted straight after it, while those that need
 * the main loop are asserted after RunFrames. The two tests of cached state run a table of
 * cumulative steps and, after each, compare the stored answer with one worked out from the whole
 * parent chain.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "testkit/TestKit.h"

using namespace tt;

namespace {
// Writes each hook as "tag.Hook" into a list that several probes share, so a test can assert how
// the hooks of different components interleave and not just that they ran.
struct Probe : Component {
  std::vector<std::string>* calls;
  std::string tag;
  Probe(std::vector<std::string>* c, std::string t) : calls(c), tag(std::move(t)) {}
  void Awake() override { calls->push_back(tag + ".Awake"); }
  void OnEnable() override { calls->push_back(tag + ".OnEnable"); }
  void Start() override { calls->push_back(tag + ".Start"); }
  void Update() override { calls->push_back(tag + ".Update"); }
  void OnDisable() override { calls->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { calls->push_back(tag + ".OnDestroy"); }
};
using SceneTest = tt::test::EngineTest;
}  // namespace

TEST_F(SceneTest, LifecycleHooksRunInOrderAndUpdatesFollowAttachOrder) {
  std::vector<std::string> calls;
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Probe>(&calls, "a1");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Probe>(&calls, "b1");
  // Goes on the first object but after b1, so the expected order a1, b1, a2 tells attach order
  // apart from grouping by object.
  a->AddComponent<Probe>(&calls, "a2");
  // No frame has run yet: Awake and OnEnable come from AddComponent itself.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.Awake", "a1.OnEnable", "b1.Awake", "b1.OnEnable", "a2.Awake", "a2.OnEnable"}));
  calls.clear();
  RunFrames(1);
  // Each component's Start is followed at once by its own Update, before the next component
  // starts.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.Start", "a1.Update", "b1.Start", "b1.Update", "a2.Start", "a2.Update"}));
  calls.clear();
  GameObject::Destroy(b);
  EXPECT_TRUE(calls.empty());  // deferred to the end of the frame
  RunFrames(1);
  // b1 still gets its Update in the frame that destroys it, because the destroy queue is emptied
  // after the update pass.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.Update", "b1.Update", "a2.Update", "b1.OnDisable", "b1.OnDestroy"}));
}

TEST_F(SceneTest, RefsToDestroyedObjectsReadEmpty) {
  GameObject* g = GameObject::Create("g");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(g->transform());
  Ref<GameObject> rg(g), rc(child);
  Ref<Transform> rt(child->transform());
  // Takes effect without a frame, and takes the child and its Transform along with the parent, so
  // all three references must read empty at once.
  GameObject::DestroyImmediate(g);
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rt);
  // A new object in the same slot is not mistaken for the old one.
  GameObject* n = GameObject::Create("n");
  EXPECT_FALSE(rg);
  EXPECT_TRUE(Ref<GameObject>(n));
}

TEST_F(SceneTest, ReparentKeepsWorldPoseOrLocalValues) {
  GameObject* p = GameObject::Create("p");
  p->transform()->setPosition({10, 0, 0});
  p->transform()->setLocalScale({2, 2, 2});
  GameObject* c = GameObject::Create("c");
  c->transform()->setPosition({12, 4, 0});
  c->transform()->SetParent(p->transform(), true);
  // The world pose is kept, so the local one is solved for: (12 - 10) / 2 = 1 in x and 4 / 2 = 2
  // in y.
  EXPECT_NEAR(c->transform()->localPosition().x, 1, 1e-5);
  EXPECT_NEAR(c->transform()->localPosition().y, 2, 1e-5);
  EXPECT_NEAR(c->transform()->position().x, 12, 1e-5);
  GameObject* d = GameObject::Create("d");
  d->transform()->setLocalPosition({1, 1, 0});
  d->transform()->SetParent(p->transform(), false);
  // Here the local values are kept and the world pose moves: 10 + 2 * 1 = 12.
  EXPECT_NEAR(d->transform()->position().x, 12, 1e-5);
  // Moving the parent moves the children.
  p->transform()->setPosition({0, 0, 0});
  // The local x of 1 is unchanged, so with the parent at 0 the child lands at 0 + 2 * 1 = 2.
  EXPECT_NEAR(c->transform()->position().x, 2, 1e-5);
}

// The cached world pose follows every change above it: read, change one link of
// the chain, read again, and compare with the chain multiplied out afresh.
TEST_F(SceneTest, CachedWorldPoseFollowsEveryChangeAbove) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  GameObject* other = GameObject::Create("other");
  b->transform()->SetParent(a->transform(), false);
  c->transform()->SetParent(b->transform(), false);
  c->transform()->setLocalPosition({1, 0, 0});
  other->transform()->setLocalPosition({0, 5, 0});
  Transform* leaf = c->transform();
  // Rebuilds the leaf's world matrix from local values alone, going upwards and putting each
  // ancestor on the left, so that no cached pose enters the expected result.
  auto fresh = [&] {
    Matrix4 m = Matrix4::Identity();
    for (const Transform* t = leaf; t; t = t->parent())
      m = Matrix4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return m;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on each other: every change applies to the tree as the steps before it left
  // it, so their order is part of the test.
  const Step steps[] = {
      {"grandparent moves",
       [&] {
         a->transform()->setLocalPosition({3, 1, 0});
       }},
      {"parent turns",
       [&] {
         b->transform()->setLocalEulerAngles({0, 0, 90});
       }},
      {"parent scales",
       [&] {
         b->transform()->setLocalScale({2, 1, 1});
       }},
      {"grandparent turns and moves",
       [&] {
         a->transform()->setLocalPositionAndRotation({-2, 0, 1}, Quaternion::Euler({0, 30, 0}));
       }},
      {"parent moves to another root", [&] { b->transform()->SetParent(other->transform(), false); }},
      {"old root moves (no effect)",
       [&] {
         // The branch hangs under the other root by now, so a leaf still tied to its old ancestor
         // would show up as a shift of about 100.
         a->transform()->setLocalPosition({100, 0, 0});
       }},
      {"new root moves",
       [&] {
         other->transform()->setPosition({0, -4, 2});
       }},
      {"leaf set in world space",
       [&] {
         // The expected value is read from the local position this call stores, so the step checks
         // that the conversion to local space and the cached world pose agree.
         leaf->setPosition({1, 2, 3});
       }},
  };
  for (const Step& s : steps) {
    (void)leaf->position(), (void)leaf->rotation(), (void)leaf->lossyScale();  // cache the old pose
    s.change();
    const Matrix4 want = fresh();
    const Vector3 at = want.MultiplyPoint3x4({0, 0, 0});
    EXPECT_NEAR(Vector3::Distance(leaf->position(), at), 0, 1e-4) << s.name;
    EXPECT_NEAR(Vector3::Distance(leaf->TransformPoint({1, 1, 1}), want.MultiplyPoint3x4({1, 1, 1})), 0, 1e-4)
        << s.name;
    // The matrix carries scale, so its x axis has length 2 once the parent is scaled to (2, 1, 1);
    // it is normalised to compare with the unit vector from right().
    EXPECT_NEAR(Vector3::Distance(leaf->right(), want.MultiplyVector({1, 0, 0}).Normalized()), 0, 1e-4) << s.name;
    // The expected lossy scale is the product of the local scales, axis by axis, with rotations
    // left out.
    Vector3 scale = Vector3::one();
    for (const Transform* t = leaf; t; t = t->parent()) scale = Vector3::Scale(scale, t->localScale());
    EXPECT_NEAR(Vector3::Distance(leaf->lossyScale(), scale), 0, 1e-5) << s.name;
  }
}

TEST_F(SceneTest, FindByNameAndPath) {
  GameObject* root = GameObject::Create("MainScript");
  GameObject* cam = GameObject::Create("Main Camera");
  cam->transform()->SetParent(root->transform());
  GameObject* fx = GameObject::Create("Effect3DCamera");
  fx->transform()->SetParent(cam->transform());
  EXPECT_EQ(root->transform()->Find("Main Camera/Effect3DCamera"), fx->transform());
  EXPECT_EQ(root->transform()->Find("Main Camera/Nope"), nullptr);
  // GameObject::Find takes a bare name at any depth, or a path that begins at a root;
  // Transform::Find takes a path below the transform it is called on.
  EXPECT_EQ(GameObject::Find("Effect3DCamera"), fx);
  EXPECT_EQ(GameObject::Find("MainScript/Main Camera"), cam);
  // The effect camera's own switch stays on; it is inactive only through its parent, and that is
  // enough to hide it from GameObject::Find.
  cam->SetActive(false);
  EXPECT_EQ(GameObject::Find("Effect3DCamera"), nullptr);
  EXPECT_EQ(root->transform()->Find("Main Camera/Effect3DCamera"), fx->transform());  // inactive ones too
}

TEST_F(SceneTest, DeactivatingAParentDisablesDescendants) {
  std::vector<std::string> calls;
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c");
  c->transform()->SetParent(p->transform());
  c->AddComponent<Probe>(&calls, "c");
  calls.clear();
  p->SetActive(false);
  // The hook runs inside SetActive, on a descendant whose own switch was not touched.
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
  RunFrames(1);
  // The component has not been started yet, so the count of 1 also shows that Start is held back
  // while it is inactive.
  EXPECT_EQ(calls.size(), 1u);  // no Update while inactive
  p->SetActive(true);
  EXPECT_EQ(calls.back(), "c.OnEnable");
}

// activeInHierarchy is kept, not walked: after every switch and move it must
// equal the walk up the chain, for every object of a small tree.
TEST_F(SceneTest, ActiveInHierarchyFollowsEverySwitchAndMove) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  GameObject* d = GameObject::Create("d");
  GameObject* other = GameObject::Create("other");
  b->transform()->SetParent(a->transform());
  c->transform()->SetParent(b->transform());
  d->transform()->SetParent(c->transform());
  GameObject* all[] = {a, b, c, d, other};
  // The reference answer: an object is active only if its own switch and that of every ancestor
  // are on.
  auto walked = [](const GameObject* g) {
    for (const Transform* t = g->transform(); t; t = t->parent())
      if (!t->gameObject()->activeSelf()) return false;
    return true;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps are cumulative. For example, the leaf is switched on again while the middle is off,
  // so it must stay inactive until its branch moves under the active root; that root going off
  // must then take the branch with it.
  const Step steps[] = {
      {"middle off", [&] { b->SetActive(false); }},
      {"leaf off under an inactive parent", [&] { d->SetActive(false); }},
      {"leaf on under an inactive parent", [&] { d->SetActive(true); }},
      {"branch moves out to an active root", [&] { c->transform()->SetParent(other->transform()); }},
      {"that root off", [&] { other->SetActive(false); }},
      {"branch moves back under the inactive middle", [&] { c->transform()->SetParent(b->transform()); }},
      {"middle on", [&] { b->SetActive(true); }},
      {"branch to the root of the world", [&] { c->transform()->SetParent(nullptr); }},
      {"branch under the inactive root", [&] { c->transform()->SetParent(other->transform(), false); }},
      {"inactive root on", [&] { other->SetActive(true); }},
  };
  for (const Step& s : steps) {
    s.change();
    // All five objects are checked after each step, so a change that spills over to an unrelated
    // branch fails too.
    for (const GameObject* g : all) EXPECT_EQ(g->activeInHierarchy(), walked(g)) << s.name << ": " << g->name();
  }
}

// The world skips the Update and FixedUpdate a component does not have; it still
// starts every component once it is first active, and ticks the others as before.
TEST_F(SceneTest, ComponentsWithoutUpdateStartOnceAndOthersKeepTicking) {
  struct StartOnly : Component {
    int starts = 0;
    void Start() override { ++starts; }
  };
  struct Ticks : Component {
    int updates = 0, fixed = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
  };
  GameObject* late = GameObject::Create("late");
  // Switched off before the component is attached, so its Start has to wait through the first
  // three frames.
  late->SetActive(false);
  auto* waiting = late->AddComponent<StartOnly>();
  GameObject* g = GameObject::Create("g");
  auto* plain = g->AddComponent<StartOnly>();
  auto* ticks = g->AddComponent<Ticks>();
  RunFrames(3, 20.0);
  EXPECT_EQ(plain->starts, 1);
  EXPECT_EQ(waiting->starts, 0);
  EXPECT_EQ(ticks->updates, 3);
  EXPECT_GE(ticks->fixed, 2);  // one per fixed step after its Start
  late->SetActive(true);
  RunFrames(2, 20.0);
  // Two active frames have passed, yet Start ran only in the first of them.
  EXPECT_EQ(waiting->starts, 1);
  EXPECT_EQ(plain->starts, 1);
  EXPECT_EQ(ticks->updates, 5);
  // Disabled and enabled again, it ticks again.
  ticks->setEnabled(false);
  RunFrames(1, 20.0);
  ticks->setEnabled(true);
  RunFrames(1, 20.0);
  // Five from before, none from the disabled frame and one from the frame after it.
  EXPECT_EQ(ticks->updates, 6);
}

TEST_F(SceneTest, SceneUnloadKeepsObjectsMarkedToSurvive) {
  GameObject* keep = GameObject::Create("MainScript");
  World::Get().DontDestroyOnLoad(keep);
  // Held by reference because the object is gone after the unload and a plain pointer to it could
  // not be tested.
  Ref<GameObject> lost(GameObject::Create("board"));
  World::Get().UnloadSceneObjects();
  EXPECT_FALSE(lost);
  EXPECT_EQ(GameObject::Find("MainScript"), keep);
}

TEST_F(SceneTest, CameraRoundTripsScreenPoints) {
  GameObject* g = GameObject::Create("Main Camera");
  auto* cam = g->AddComponent<Camera>();
  cam->fieldOfView = 42;
  g->transform()->setPosition({0, 0.5f, -30});
  // The point lies straight ahead of the camera at its own height, so whatever the field of view
  // it falls on the middle of a 1080 by 1920 view. The z value is the distance in front of the
  // camera: 0 - (-30) = 30.
  Vector3 s = cam->WorldToScreenPoint({0, 0.5f, 0});
  EXPECT_NEAR(s.x, 540, 1e-2);
  EXPECT_NEAR(s.y, 960, 1e-2);
  EXPECT_NEAR(s.z, 30, 1e-4);
  Vector3 w = cam->ScreenToWorldPoint({100, 1800, 30});
  Vector3 back = cam->WorldToScreenPoint(w);
  EXPECT_NEAR(back.x, 100, 1e-2);
  EXPECT_NEAR(back.y, 1800, 1e-2);
  // A depth of 30 from a camera at z = -30 that looks along +z ends on the plane z = 0, wherever
  // on the screen the point is.
  EXPECT_NEAR(w.z, 0, 1e-4);
}
