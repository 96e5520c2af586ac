/*
 * Tests the app helpers inside an engine fixture: layers, settings, static handles, scene roots,
 * delayed calls, text parsing, angles and timestamps. The code under test keeps process-wide state
 * in CommonRoot, AppLayers and the timestamp overrides, so a test fills what it needs, and some,
 * such as the root without a parent, hold only if that state starts out reset. Tests of delayed
 * calls step the engine with RunFor before they look at the result, and error paths are checked
 * through the log.
 */
#include <gtest/gtest.h>

#include "Frame/app/AppConstant.h"
#include "Frame/app/AppSet.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/app/DontDestoryOnLoadScript.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/app/MathExt.h"
#include "Frame/app/RootTools.h"
#include "Frame/app/TimestampExt.h"
#include "Frame/app/TransformExt.h"
#include "engine/app/Engine.h"
#include "engine/core/Time.h"
#include "testkit/TestKit.h"

namespace {

using tt::Vector2;
using tt::Vector3;

class AppTest : public tt::test::EngineTest {};

// ---- layers, settings, handles -------------------------------------------------

TEST_F(AppTest, InitLayersReadsTheEngineNamesAndRayEntityIsAMask) {
  AppLayers::InitLayers();
  EXPECT_EQ(AppLayers::Default, 0);
  EXPECT_EQ(AppLayers::UI, 5);
  EXPECT_EQ(AppLayers::HideUI, 8);
  EXPECT_EQ(AppLayers::Effect3D, 9);
  EXPECT_EQ(AppLayers::Entity, 10);
  EXPECT_EQ(AppLayers::Chain, 11);
  // Entity is layer 10, so the mask has bit 10 alone set: 1024, not 10.
  EXPECT_EQ(AppLayers::RayEntity, 1u << 10);
  EXPECT_STREQ(AppTag::Ball, "Ball");
  EXPECT_STREQ(AppTag::Obstacle, "Obstacle");
  EXPECT_EQ(AppConstant::ResolutionWidth, 1080.0f);
  EXPECT_EQ(AppConstant::ResolutionHeight, 1920.0f);
}

TEST_F(AppTest, AppSetWritesEngineSettingsAndTimeScale) {
  auto& engine = tt::Engine::Get();
  // Starts from other values, so the checks below can't pass on settings that were already right.
  engine.targetFrameRate = 60;
  engine.vSyncCount = 1;
  engine.runInBackground = false;
  engine.sleepTimeout = 30;
  AppSet::AppConstSet();
  EXPECT_EQ(engine.targetFrameRate, 40);
  EXPECT_EQ(engine.vSyncCount, 0);
  EXPECT_TRUE(engine.runInBackground);
  EXPECT_EQ(engine.sleepTimeout, -1);

  // Both are moved off target again to show that QuilatySet writes them itself, not that
  // AppConstSet's values remain.
  engine.targetFrameRate = 60;
  engine.vSyncCount = 1;
  AppSet::QuilatySet();
  EXPECT_EQ(engine.targetFrameRate, 40);
  EXPECT_EQ(engine.vSyncCount, 0);

  AppSet::MultiTouch(true);
  EXPECT_TRUE(engine.multiTouchEnabled);
  AppSet::MultiTouch(false);
  EXPECT_FALSE(engine.multiTouchEnabled);

  AppSet::ChangeTimeScale(2);
  EXPECT_EQ(tt::Time::timeScale(), 2.0f);
  AppSet::ChangeTimeScale(1);
  EXPECT_EQ(tt::Time::timeScale(), 1.0f);
}

TEST_F(AppTest, StaticsGoBackToTheirInitialValuesOnReset) {
  auto* main = tt::GameObject::Create("MainScript");
  CommonRoot::MainObj = main;
  CommonRoot::MainScript = main->transform();
  AppConstant::CanvasWidth = 720.0f;
  // 3 differs from the initial 10, so a field that failed to reset would show.
  AppLayers::Entity = 3;
  TimestampExt::SetUtcOffsetOverride(3600);
  ASSERT_TRUE(CommonRoot::MainObj);

  tt::ProcessState::Reset();

  EXPECT_EQ(CommonRoot::MainObj.get(), nullptr);
  EXPECT_EQ(CommonRoot::MainScript.get(), nullptr);
  EXPECT_EQ(AppConstant::CanvasWidth, 1080.0f);
  EXPECT_EQ(AppLayers::Entity, 10);
  // A stale handle must not pick up a new object that reuses the old slot.
  auto* other = tt::GameObject::Create("Other");
  EXPECT_NE(CommonRoot::MainObj.get(), other);
}

TEST_F(AppTest, ARectHandleTakesOnlyRectTransforms) {
  tt::Transform* plain = tt::GameObject::Create("plain")->transform();
  tt::Transform* rect = tt::GameObject::CreateWith<tt::RectTransform>("rect")->transform();
  // The pointer's static type is Transform, so this goes through StaticRef's dynamic_cast
  // overload.
  CommonRoot::CanvasRectTran = rect;
  EXPECT_EQ(CommonRoot::CanvasRectTran.get(), rect);
  // The cast fails for a plain Transform and must overwrite the earlier rect with null rather than
  // keep it.
  CommonRoot::CanvasRectTran = plain;
  EXPECT_EQ(CommonRoot::CanvasRectTran.get(), nullptr);
}

TEST_F(AppTest, HandlesReadNullOnceTheObjectIsDestroyed) {
  auto* obj = tt::GameObject::Create("Audio Source");
  CommonRoot::AudioSource = obj;
  EXPECT_EQ(CommonRoot::AudioSource.get(), obj);
  tt::GameObject::DestroyImmediate(obj);
  EXPECT_EQ(CommonRoot::AudioSource.get(), nullptr);
}

// ---- roots -----------------------------------------------------------------------

TEST_F(AppTest, SceneRootsHangUnderTheMainObjectAndPoolsSitFarAway) {
  auto* main = tt::GameObject::Create("MainScript");
  // A moved and turned parent tells local from world values: a root placed at world zero would
  // fail the local checks below.
  main->transform()->setPosition({1, 2, 3});
  main->transform()->setEulerAngles({0, 30, 0});
  CommonRoot::MainScript = main->transform();

  // Pairs each creator with the handle it must fill, so a creator wired to the wrong field is
  // caught.
  struct Case {
    tt::Transform* (*create)();
    StaticRef<tt::Transform>* field;
  };
  const Case cases[] = {
      {RootTools::CreatePoolsRoot, &CommonRoot::Pools},
      {RootTools::CreateBallsRoot, &CommonRoot::Balls},
      {RootTools::CreateObstaclesRoot, &CommonRoot::Obstacles},
      {RootTools::Create3DEffectRoot, &CommonRoot::EffectRoot3D},
      {RootTools::CreateEnergyRoot, &CommonRoot::EnergyRoot},
      {RootTools::CreateBallNumberRoot, &CommonRoot::BallNumber},
      {RootTools::CreateBallTrailRoot, &CommonRoot::BallTrailRender},
      {RootTools::CreatePropRoot, &CommonRoot::PropRoot},
      {RootTools::CreateBuildRoot, &CommonRoot::BuildRoot},
  };
  for (const Case& c : cases) {
    tt::Transform* t = c.create();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(c.field->get(), t);
    EXPECT_EQ(t->parent(), main->transform());
    EXPECT_EQ(t->localRotation(), tt::Quaternion::identity());
    if (c.field == &CommonRoot::Pools)
      EXPECT_EQ(t->localPosition(), Vector3(-5000, -5000, -5000));
    else
      EXPECT_EQ(t->localPosition(), Vector3::zero()) << t->gameObject()->name();
  }
  // One child per table row; a creator that made an extra child would raise the count.
  EXPECT_EQ(main->transform()->childCount(), 9);
}

TEST_F(AppTest, CanvasChildRootsKeepLocalZeroOnTheUILayerInCreationOrder) {
  auto* canvas = tt::GameObject::CreateWith<tt::RectTransform>("Canvas");
  auto* canvasRect = static_cast<tt::RectTransform*>(canvas->transform());
  canvasRect->setSizeDelta({1080, 1920});
  // With the canvas away from the world origin, a root left at world zero would not read local
  // zero.
  canvas->transform()->setPosition({540, 960, 0});
  CommonRoot::CanvasRoot = canvas->transform();
  CommonRoot::CanvasRectTran = canvasRect;

  CommonRoot::FirstUIRoot = RootTools::CreatCanvasChildRoot("FirstUIRoot");
  CommonRoot::SecondUIRoot = RootTools::CreatCanvasChildRoot("SecondUIRoot");
  CommonRoot::TripleUIRoot = RootTools::CreatCanvasChildRoot("TripleUIRoot");

  tt::Transform* roots[] = {CommonRoot::FirstUIRoot, CommonRoot::SecondUIRoot, CommonRoot::TripleUIRoot};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(roots[i]->parent(), canvas->transform());
    // Sibling index follows creation order, so swapping two creations would swap the UI layers.
    EXPECT_EQ(roots[i]->GetSiblingIndex(), i);
    EXPECT_EQ(roots[i]->localPosition(), Vector3::zero());
    EXPECT_EQ(roots[i]->gameObject()->layer(), tt::Layers::UI);
  }
  EXPECT_EQ(roots[1]->gameObject()->name(), "SecondUIRoot");
  // Each root spans the canvas, so a view stretched over its root fills the screen.
  auto* first = static_cast<tt::RectTransform*>(roots[0]);
  EXPECT_EQ(first->size(), tt::Vector2(1080, 1920));
  EXPECT_EQ(first->position(), Vector3(540, 960, 0));
}

TEST_F(AppTest, RootWithoutItsParentIsLoggedNotACrash) {
  // MainScript is unset here, so CreateSceneRoot takes the path that logs instead of parenting.
  tt::Transform* t = RootTools::CreateBallsRoot();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->parent(), nullptr);
  // The handle is filled even on the error path, so later code still finds the root.
  EXPECT_EQ(CommonRoot::Balls.get(), t);
  EXPECT_TRUE(log.Contains("Balls", tt::LogLevel::Error));
}

// ---- components ------------------------------------------------------------------

TEST_F(AppTest, DontDestoryOnLoadKeepsTheObjectAcrossASceneSwitch) {
  auto* kept = tt::GameObject::Create("MainScript");
  kept->AddComponent<DontDestoryOnLoadScript>();
  tt::Ref<tt::GameObject> scene = tt::GameObject::Create("SceneThing");
  tt::Ref<tt::GameObject> keptRef = kept;
  // DontDestroyOnLoad is called from Start, not Awake, so a frame runs first to let Start happen.
  RunFrames(1);
  tt::World::Get().UnloadSceneObjects();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(scene);
}

TEST_F(AppTest, InvokeCallWaitsScaledSecondsAndToleratesAnEmptyCallback) {
  auto* main = tt::GameObject::Create("MainScript");
  auto* mgr = main->AddComponent<IEnumeratorMgr>();
  // No frame has run yet: AddComponent must already have called Awake, where the handle is set.
  ASSERT_EQ(IEnumeratorMgr::Instance(), mgr);

  int calls = 0;
  IEnumeratorMgr::Instance()->InvokeCall(0.2f, [&] { ++calls; });
  // nullptr is not invocable, so the std::function overload is chosen, and InvokeAfter then skips
  // the empty callback.
  IEnumeratorMgr::Instance()->InvokeCall(0.1f, nullptr);
  // 150 ms is past the empty call at 0.1 s but short of the counted one at 0.2 s; a further 100 ms
  // passes both.
  RunFor(150);
  EXPECT_EQ(calls, 0);
  RunFor(100);
  EXPECT_EQ(calls, 1);

  // At double speed 0.2 s of game time pass in about 100 ms of wall time.
  AppSet::ChangeTimeScale(2);
  IEnumeratorMgr::Instance()->InvokeCall(0.2f, [&] { ++calls; });
  // At scale 2 the call is due after 100 ms, and 125 leaves room for frame steps. At normal speed
  // it would still be waiting.
  RunFor(125);
  EXPECT_EQ(calls, 2);
  // The extra half second shows that the call fires once and does not repeat.
  RunFor(500);
  EXPECT_EQ(calls, 2);
}

// A cannon's shot is a delayed call holding a pool handle (more than a
// std::function keeps inline): once one has run, the next reuses its frame.
TEST_F(AppTest, ADelayedCallAllocatesNothingOnceOneOfItsKindHasRun) {
  auto* main = tt::GameObject::Create("MainScript");
  main->AddComponent<IEnumeratorMgr>();
  // On a 64-bit platform this takes 32 bytes with padding, and the lambda that also captures a
  // reference takes 40.
  struct Handle {
    void* object;
    void* weak[2];
    uint32_t generation;
  } handle{};
  int calls = 0;
  // The handle is zero-initialised, so the comparison is true and each run adds 1; it also reads
  // the copy kept in the routine.
  auto shot = [handle, &calls] { calls += handle.generation == 0; };
  IEnumeratorMgr::Instance()->InvokeCall(0.1f, shot);
  RunFor(200);
  ASSERT_EQ(calls, 1);
  tt::test::AllocationCounter allocations;
  // Passing the same lambda again gives the same F, hence a CallAfter frame of the same size to
  // reuse.
  IEnumeratorMgr::Instance()->InvokeCall(0.1f, shot);
  RunFor(200);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(allocations.count(), 0);
}

TEST_F(AppTest, InvokeCallIsDroppedWithItsRunnerAndInstanceClears) {
  auto* main = tt::GameObject::Create("MainScript");
  main->AddComponent<IEnumeratorMgr>();
  int calls = 0;
  IEnumeratorMgr::Instance()->InvokeCall(0.1f, [&] { ++calls; });
  // The runner goes before the 0.1 s are up, and OnDestroy clears the handle because this runner
  // still holds it.
  tt::GameObject::DestroyImmediate(main);
  EXPECT_EQ(IEnumeratorMgr::Instance(), nullptr);
  // 300 ms is three times the delay, so a surviving routine would have fired by now.
  RunFor(300);
  EXPECT_EQ(calls, 0);
}

// ---- tools -----------------------------------------------------------------------

TEST_F(AppTest, ChangeLayerStopsAtASubtreeAlreadyOnTheLayer) {
  auto* root = tt::GameObject::Create("root");
  auto* child = tt::GameObject::Create("child");
  auto* grandchild = tt::GameObject::Create("grandchild");
  auto* second = tt::GameObject::Create("second");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  second->transform()->SetParent(root->transform());

  root->setLayer(tt::Layers::UI);
  child->setLayer(tt::Layers::Entity);
  ChangeLayerTool::ChangeLayer(root->transform(), tt::Layers::UI);
  EXPECT_EQ(child->layer(), tt::Layers::Entity);  // root already there: children untouched

  root->setLayer(tt::Layers::Default);
  child->setLayer(tt::Layers::HideUI);
  grandchild->setLayer(tt::Layers::Default);  // below a child already on the layer
  // Root now differs from the target, so the walk goes on to its children: second changes, while
  // child stops it.
  ChangeLayerTool::ChangeLayer(root->transform(), tt::Layers::HideUI);
  EXPECT_EQ(root->layer(), tt::Layers::HideUI);
  EXPECT_EQ(second->layer(), tt::Layers::HideUI);
  EXPECT_EQ(child->layer(), tt::Layers::HideUI);
  // Still on Default: the walk ended at child and did not reach this object.
  EXPECT_EQ(grandchild->layer(), tt::Layers::Default);

  ChangeLayerTool::ChangeLayer(nullptr, 3);
}

TEST_F(AppTest, StringToVector3Table) {
  // logsError is checked apart from the value, because a bad part and a real 0 give the same
  // vector.
  struct Case {
    const char* text;
    Vector3 expected;
    bool logsError;
  };
  const Case cases[] = {
      {"", {0, 0, 0}, false},
      {"1.5,2,-3", {1.5f, 2, -3}, false},
      {" 1.5 , +2 ,-3e1", {1.5f, 2, -30}, false},
      {"1,2,3,4", {1, 2, 3}, false},  // extra parts ignored
      {"1,2", {1, 2, 0}, true},       // missing part
      {"7", {7, 0, 0}, true},
      {"1,,3", {1, 0, 3}, true},      // empty part
      {"1,2,", {1, 2, 0}, true},
      {"a,2,3", {0, 2, 3}, true},
      {"1.5x,2,3", {0, 2, 3}, true},  // trailing junk
      {"nan,inf,1", {0, 0, 1}, true}, // not finite
      {"1e99,0,0", {0, 0, 0}, true},  // out of float range
      {" ", {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // Cleared for each row so that one row's error isn't counted for the next.
    log.Clear();
    EXPECT_EQ(MathExt::StringToVector3(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(log.Count(tt::LogLevel::Error) > 0, c.logsError) << '"' << c.text << '"';
  }
  log.Clear();
  EXPECT_EQ(MathExt::StringToVector3("1.5", "2", "-3"), Vector3(1.5f, 2, -3));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  EXPECT_EQ(MathExt::StringToVector3("1", "", "z"), Vector3(1, 0, 0));
  // The empty part and "z" are logged once each. In this overload an empty part is an error,
  // whereas an empty text for the whole vector is not.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 2);
}

TEST_F(AppTest, AngleBetweenVectorsIsWholeDegreesInZeroTo360) {
  struct Case {
    Vector2 start, end;
    float degrees;
  };
  // Equal points give atan2(0, 0), which is 0. The last row is about -0.4 degrees: 359.6 after
  // adding 360, then 360 after rounding, which isn't wrapped back to 0.
  const Case cases[] = {
      {{0, 0}, {1, 0}, 0},
      {{0, 0}, {0, 1}, 90},
      {{0, 0}, {-1, 0}, 180},
      {{0, 0}, {0, -1}, 270},
      {{2, 3}, {2, 2}, 270},  // relative to start
      {{0, 0}, {1, 1}, 45},
      {{0, 0}, {0, 0}, 0},
      // 359.6 degrees rounds up to 360.
      {{0, 0}, {1.0f, -0.0069813f}, 360},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MathTool::GetAngleBetweenVector(c.start, c.end), c.degrees)
        << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y;
}

TEST_F(AppTest, ParabolaSpeedLandsOnTheTarget) {
  Vector3 start{1, 2, 0}, end{-3, 0, 4};
  float t = 0.8f, g = -9.81f;
  Vector3 v = MathTool::GetParabolaSpeed(start, end, t, g);
  // Replays the flight with p + v*t + g*t*t/2; only y carries the gravity term.
  Vector3 landed{start.x + v.x * t, start.y + v.y * t + 0.5f * g * t * t, start.z + v.z * t};
  EXPECT_NEAR(landed.x, end.x, 1e-4);
  EXPECT_NEAR(landed.y, end.y, 1e-4);
  EXPECT_NEAR(landed.z, end.z, 1e-4);

  EXPECT_EQ(MathTool::GetParabolaSpeed(start, end, 0, g), Vector3::zero());
  EXPECT_TRUE(log.Contains("GetParabolaSpeed", tt::LogLevel::Error));
}

struct Marker : tt::Component {};

TEST_F(AppTest, TransformExtFindsOrAddsAndRoundsHalvesToEven) {
  auto* obj = tt::GameObject::Create("o");
  Marker* first = TransformExt::GetOrAddComponent<Marker>(obj);
  ASSERT_NE(first, nullptr);
  // This call goes through the Transform overload and must find the first marker instead of adding
  // another.
  EXPECT_EQ(TransformExt::GetOrAddComponent<Marker>(obj->transform()), first);
  EXPECT_EQ(obj->componentCount(), 2u);  // the transform and one marker

  // 0.125 and 0.375 are exact in binary, so they are true halves.
  obj->transform()->setPosition({0.125f, 0.375f, -1.2345f});
  // The two halves round in opposite directions because 12 and 38 are the even neighbours; -1.2345
  // isn't a tie and gives -1.23.
  EXPECT_EQ(TransformExt::RoundPos(obj->transform()), Vector3(0.12f, 0.38f, -1.23f));

  auto* child = tt::GameObject::Create("c");
  child->transform()->SetParent(obj->transform());
  obj->transform()->setEulerAngles({0, 0, 30});
  // Both turns are about z, so the world angle is their sum, 45.004, which rounds to 45, while the
  // local 15.004 rounds to 15.
  child->transform()->setLocalEulerAngles({0, 0, 15.004f});
  Vector3 local = TransformExt::RoundLoacAngle(child->transform());
  Vector3 world = TransformExt::RoundAngle(child->transform());
  EXPECT_FLOAT_EQ(local.z, 15.0f);
  EXPECT_FLOAT_EQ(world.z, 45.0f);
}

// ---- timestamps ------------------------------------------------------------------

TEST_F(AppTest, ToTimestampAtUtcPlus8) {
  TimestampExt::SetUtcOffsetOverride(8 * 3600);
  // At UTC+8 the Unix epoch reads 08:00 on the local clock, so this moment must give timestamp 0.
  DateTime eight = DateTime::FromParts(1970, 1, 1, 8, 0, 0);
  EXPECT_EQ(TimestampExt::ToTimestamp(eight), 0);
  EXPECT_EQ(TimestampExt::ToTimestamp(eight, true), 0);
  EXPECT_EQ(TimestampExt::ToTimestamp(eight.AddSeconds(1)), 1);
  EXPECT_EQ(TimestampExt::ToTimestamp(eight.AddSeconds(1), true), 1000);
  // Truncated, not rounded, and towards zero before the epoch.
  EXPECT_EQ(TimestampExt::ToTimestamp(eight.AddMilliseconds(1999)), 1);
  // -1500 / 1000 is -1 in C++; rounding down would give -2.
  EXPECT_EQ(TimestampExt::ToTimestamp(eight.AddMilliseconds(-1500)), -1);
  // 20:00 at UTC+8 is 12:00 UTC, and the date covers a leap day.
  EXPECT_EQ(TimestampExt::ToTimestamp(DateTime::FromParts(2024, 2, 29, 20, 0, 0)), 1709208000);
}

TEST_F(AppTest, ToDateTimeInvertsToTimestampAndLogsTheLocalTime) {
  TimestampExt::SetUtcOffsetOverride(8 * 3600);
  DateTime d = TimestampExt::ToDateTime(1709208000);
  EXPECT_EQ(d, DateTime::FromParts(2024, 2, 29, 20, 0, 0));
  EXPECT_TRUE(log.Contains("2024/02/29 20:00:00:000", tt::LogLevel::Info));

  DateTime ms = TimestampExt::ToDateTime(1709208000123, true);
  EXPECT_EQ(ms.Millisecond(), 123);
  EXPECT_TRUE(log.Contains("2024/02/29 20:00:00:123"));
  EXPECT_EQ(TimestampExt::ToTimestamp(ms, true), 1709208000123);

  // One second before the epoch is 08:00 local less one second, still on 1 January because of the
  // offset.
  EXPECT_EQ(TimestampExt::ToDateTime(-1).ToString(), "1970/01/01 07:59:59:000");

  log.Clear();
  // The addition saturates at the int64 maximum, far past year 9999, so the result is clamped and
  // an error logged.
  DateTime far = TimestampExt::ToDateTime(INT64_MAX);
  EXPECT_EQ(far.Year(), 9999);
  EXPECT_TRUE(log.Contains("ToDateTime", tt::LogLevel::Error));
}

TEST_F(AppTest, NowFollowsTheClockAndTheOffset) {
  TimestampExt::SetClockOverride([] { return int64_t{1700000000456}; });
  TimestampExt::SetUtcOffsetOverride(-5 * 3600);
  DateTime now = TimestampExt::GetNowTime();
  // The stamp is 22:13:20 UTC; five hours less gives 17:13:20 on the same day.
  EXPECT_EQ(now.ToString(), "2023/11/14 17:13:20:456");
  // ToTimestamp takes off the offset that GetNowTime added, so the original stamp comes back.
  EXPECT_EQ(TimestampExt::ToTimestamp(now), 1700000000);
  EXPECT_EQ(TimestampExt::ToTimestamp(now, true), 1700000000456);
}

TEST_F(AppTest, RealClockRoundTrips) {
  // No override is set here, so the system clock and zone are used. Two readings bracket the stamp
  // because a second may tick over between the calls.
  int64_t before = TimestampExt::NowUtcMilliseconds() / 1000;
  int64_t stamp = TimestampExt::ToTimestamp(TimestampExt::GetNowTime());
  int64_t after = TimestampExt::NowUtcMilliseconds() / 1000;
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

}  // namespace
