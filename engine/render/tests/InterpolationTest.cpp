// Drawing bodies between fixed steps: 40 fps frames (25 ms) over 20 ms physics steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

using test::EngineTest;
using InterpolationTest = EngineTest;

constexpr double kFrame = 0.025;
// A first frame of 12 ms keeps the leftover of every later frame strictly inside a
// step (alpha cycles 0.85, 0.1, 0.35, 0.6), so "strictly between" is meaningful.
constexpr double kFirstFrame = 0.012;

struct Ball {
  GameObject* body;
  Rigidbody* rb;
  MeshRenderer* model;  // child of the body
  TextMesh* label;      // child of the model
};

// As the templates build a ball: the rigidbody on top, the model and its number
// label below it, both off the body's origin so rotation shows.
Ball MakeBall(Vector3 pos, float radius = 0.5f) {
  Ball b;
  b.body = GameObject::Create("Ball");
  b.body->transform()->setPosition(pos);
  b.body->transform()->setLocalScale(Vector3::one() * (2 * radius));
  b.rb = b.body->AddComponent<Rigidbody>();
  b.body->AddComponent<SphereCollider>()->setRadius(0.5f);
  GameObject* model = GameObject::Create("Model");
  model->transform()->SetParent(b.body->transform(), false);
  model->transform()->setLocalPosition({0.1f, 0.05f, -0.2f});
  model->transform()->setLocalRotation(Quaternion::Euler(0, 0, 30));
  b.model = model->AddComponent<MeshRenderer>();
  GameObject* label = GameObject::Create("Label");
  label->transform()->SetParent(model->transform(), false);
  label->transform()->setLocalPosition({0.2f, 0, -0.3f});
  b.label = label->AddComponent<TextMesh>();
  return b;
}

Vector3 Origin(const Matrix4& m) { return m.MultiplyPoint3x4(Vector3::zero()); }

void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tol) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a.m[c][r], b.m[c][r], tol) << "element " << c << "," << r;
}

void ExpectMatrixEq(const Matrix4& a, const Matrix4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(a.m[c][r], b.m[c][r]) << "element " << c << "," << r;
}

// The body's world pose after every fixed step, as the physics left it.
struct StepLog {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  explicit StepLog(Transform* t) {
    Engine::Get().AddHook(Phase::Contacts, "steplog", [this, t] {
      positions.push_back(t->position());
      rotations.push_back(t->rotation());
    });
  }
};

TEST_F(InterpolationTest, FallingBallDrawsBetweenItsLastTwoStepsAndGlides) {
  Ball ball = MakeBall({0, 5, 0});
  StepLog steps(ball.body->transform());
  Engine::Get().RunFrame(kFirstFrame);

  std::vector<float> drawn{Origin(ball.model->drawMatrix()).y};
  std::vector<float> stepped{ball.body->transform()->position().y};
  for (int f = 0; f < 40; ++f) {
    Engine::Get().RunFrame(kFrame);
    SCOPED_TRACE("frame " + std::to_string(f));
    const float alpha = Engine::Get().fixedStepAlpha();
    ASSERT_GT(alpha, 0.01f);
    ASSERT_LT(alpha, 0.99f);
    drawn.push_back(Origin(ball.model->drawMatrix()).y);
    stepped.push_back(ball.body->transform()->position().y);
    // The logic still reads the last step.
    ASSERT_FALSE(steps.positions.empty());
    EXPECT_EQ(ball.body->transform()->position().y, steps.positions.back().y);
    if (steps.positions.size() < 2 || f < 2) continue;  // the first frames start the history
    const size_t n = steps.positions.size();
    const Vector3 offset = ball.model->transform()->position() - ball.body->transform()->position();
    const float prev = steps.positions[n - 2].y + offset.y, cur = steps.positions[n - 1].y + offset.y;
    EXPECT_LT(drawn.back(), prev);
    EXPECT_GT(drawn.back(), cur);
    EXPECT_NEAR(drawn.back(), prev + (cur - prev) * alpha, 1e-4f);
  }
  // Falling under gravity: every frame a little further than the one before, no
  // back-steps and no stalls; the stepped pose moves by one step or two.
  int uneven = 0;
  for (size_t i = 2; i < drawn.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_LT(drawn[i], drawn[i - 1]);
    if (i < 4) continue;
    EXPECT_GT(drawn[i - 1] - drawn[i], drawn[i - 2] - drawn[i - 1] - 1e-5f);
    if (stepped[i - 1] - stepped[i] < stepped[i - 2] - stepped[i - 1] - 1e-3f) ++uneven;
  }
  EXPECT_GT(uneven, 5) << "the stepped pose alone would hitch";
}

TEST_F(InterpolationTest, ChildRenderersFollowTheInterpolatedBody) {
  Ball ball = MakeBall({0, 5, 0});
  ball.rb->setAngularVelocity({0, 0, 6});
  ball.rb->setVelocity({2, 0, 0});
  StepLog steps(ball.body->transform());
  Engine::Get().RunFrame(kFirstFrame);
  for (int f = 0; f < 12; ++f) {
    Engine::Get().RunFrame(kFrame);
    if (f < 2) continue;
    SCOPED_TRACE("frame " + std::to_string(f));
    const float alpha = Engine::Get().fixedStepAlpha();
    const size_t n = steps.positions.size();
    Transform* body = ball.body->transform();
    const Matrix4 bodyDrawn =
        Matrix4::TRS(Vector3::LerpUnclamped(steps.positions[n - 2], steps.positions[n - 1], alpha),
                     Quaternion::Slerp(steps.rotations[n - 2], steps.rotations[n - 1], alpha), body->lossyScale());
    const Matrix4 bodyInverse = body->worldToLocalMatrix();
    for (Renderer* r : {static_cast<Renderer*>(ball.model), static_cast<Renderer*>(ball.label)})
      ExpectMatrixNear(r->drawMatrix(), bodyDrawn * (bodyInverse * r->transform()->localToWorldMatrix()), 2e-4f);
    // It really is between the steps, in angle too.
    EXPECT_NE(Quaternion::Angle(steps.rotations[n - 1], steps.rotations[n - 2]), 0.0f);
  }
}

// Ways code moves a body after the physics wrote it; each must draw exactly where
// the transform says in that frame, and the next steps take up from there.
struct MoveCase {
  const char* name;
  bool everyFrame;
  std::function<void(Transform*)> move;
};

TEST_F(InterpolationTest, BodyMovedByCodeAfterTheStepDrawsWhereItWasPut) {
  const MoveCase cases[] = {
      {"teleport", false, [](Transform* t) { t->setPosition({2, 3, 0}); }},
      {"snap rotation", false, [](Transform* t) { t->setRotation(Quaternion::Euler(0, 0, 90)); }},
      {"scale", false, [](Transform* t) { t->setLocalScale(Vector3::one() * 1.5f); }},
      {"reparent", false,
       [](Transform* t) {
         GameObject* holder = GameObject::Create("Holder");
         holder->transform()->setPosition({-1, 1, 0});
         t->SetParent(holder->transform(), false);
       }},
      // A tween writes every frame after the steps.
      {"tween", true, [](Transform* t) { t->setLocalPosition(t->localPosition() + Vector3{0.01f, 0.3f, 0}); }},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessState::Reset();
    Ball ball = MakeBall({0, 5, 0});
    StepLog steps(ball.body->transform());
    bool moving = false;
    Engine::Get().AddHook(Phase::Late, "mover", [&] {
      if (moving) c.move(ball.body->transform());
      if (!c.everyFrame) moving = false;
    });
    Engine::Get().RunFrame(kFirstFrame);
    for (int f = 0; f < 6; ++f) Engine::Get().RunFrame(kFrame);
    ASSERT_TRUE(ball.body->transform()->hasSteppedPoses());
    moving = true;
    for (int f = 0; f < (c.everyFrame ? 6 : 1); ++f) {
      Engine::Get().RunFrame(kFrame);
      for (Renderer* r : {static_cast<Renderer*>(ball.model), static_cast<Renderer*>(ball.label)})
        ExpectMatrixEq(r->drawMatrix(), r->transform()->localToWorldMatrix());
    }
    if (c.everyFrame) continue;
    // The next step starts a fresh history from the moved pose, then glides on.
    Engine::Get().RunFrame(kFrame);
    ExpectMatrixEq(ball.model->drawMatrix(), ball.model->transform()->localToWorldMatrix());
    Engine::Get().RunFrame(kFrame);
    Engine::Get().RunFrame(kFrame);
    EXPECT_TRUE(ball.body->transform()->hasSteppedPoses());
    const size_t n = steps.positions.size();
    const float alpha = Engine::Get().fixedStepAlpha();
    const Vector3 body = Origin(ball.body->transform()->InterpolatedLocalToWorldMatrix(alpha));
    EXPECT_NEAR(body.y, Vector3::LerpUnclamped(steps.positions[n - 2], steps.positions[n - 1], alpha).y, 1e-4f);
  }
}

TEST_F(InterpolationTest, BodiesTheStepDoesNotSimulateDrawTheirPoseExactly) {
  // A floor to come to rest on.
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->setPosition({0, -1, 0});
  floor->AddComponent<BoxCollider>()->setSize({12, 1, 1});

  Ball resting = MakeBall({-2, 0.2f, 0});
  Ball putToSleep = MakeBall({0, 5, 0});
  Ball kinematic = MakeBall({2, 5, 0});
  kinematic.rb->setIsKinematic(true);
  kinematic.rb->setVelocity({0, -3, 0});
  Ball disabled = MakeBall({3, 5, 0});

  Engine::Get().RunFrame(kFirstFrame);
  for (int f = 0; f < 10; ++f) Engine::Get().RunFrame(kFrame);
  ASSERT_TRUE(putToSleep.body->transform()->hasSteppedPoses());
  ASSERT_TRUE(disabled.body->transform()->hasSteppedPoses());
  putToSleep.rb->Sleep();
  disabled.rb->setEnabled(false);
  for (Ball* b : {&putToSleep, &disabled}) ExpectMatrixEq(b->label->drawMatrix(), b->label->transform()->localToWorldMatrix());

  for (int f = 0; f < 200 && !resting.rb->IsSleeping(); ++f) Engine::Get().RunFrame(kFrame);
  ASSERT_TRUE(resting.rb->IsSleeping());
  Engine::Get().RunFrame(kFrame);
  EXPECT_NE(kinematic.body->transform()->position().y, 5.0f) << "the kinematic body moves with the steps";
  for (Ball* b : {&resting, &putToSleep, &kinematic, &disabled}) {
    SCOPED_TRACE(b->body->transform()->position().x);
    EXPECT_FALSE(b->body->transform()->hasSteppedPoses());
    ExpectMatrixEq(b->model->drawMatrix(), b->model->transform()->localToWorldMatrix());
    ExpectMatrixEq(b->label->drawMatrix(), b->label->transform()->localToWorldMatrix());
  }
}

TEST_F(InterpolationTest, AwakeBodyTheStepLeavesInPlaceDrawsThatPoseWithoutStepBack) {
  Ball ball = MakeBall({0, 5, 0});
  ball.rb->setUseGravity(false);
  ball.rb->setVelocity({3, 0, 0});
  Engine::Get().RunFrame(kFirstFrame);
  for (int f = 0; f < 6; ++f) Engine::Get().RunFrame(kFrame);
  float last = Origin(ball.model->drawMatrix()).x;
  ball.rb->setVelocity({0, 0, 0});  // stops dead, still awake
  for (int f = 0; f < 4; ++f) {
    Engine::Get().RunFrame(kFrame);
    ASSERT_FALSE(ball.rb->IsSleeping());
    const float now = Origin(ball.model->drawMatrix()).x;
    EXPECT_GE(now, last) << "frame " << f;
    last = now;
  }
  ExpectMatrixNear(ball.model->drawMatrix(), ball.model->transform()->localToWorldMatrix(), 1e-5f);
}

TEST_F(InterpolationTest, FramesWithoutAStepKeepBothPosesAndAGrowingAlpha) {
  Ball ball = MakeBall({0, 5, 0});
  Engine::Get().RunFrame(kFirstFrame);
  for (int f = 0; f < 5; ++f) Engine::Get().RunFrame(kFrame);
  // Now 5 ms frames: most of them run no step.
  float last = Origin(ball.model->drawMatrix()).y;
  int withoutStep = 0;
  for (int f = 0; f < 16; ++f) {
    const int64_t before = Engine::Get().physicsSteps();
    Engine::Get().RunFrame(0.005);
    const float now = Origin(ball.model->drawMatrix()).y;
    EXPECT_LT(now, last) << "frame " << f;
    last = now;
    withoutStep += Engine::Get().physicsSteps() == before ? 1 : 0;
  }
  EXPECT_GE(withoutStep, 10);
  // Past the end of the step (a caller's alpha over 1) it holds at the current pose.
  ExpectMatrixNear(ball.model->drawMatrix(3.0f), ball.model->transform()->localToWorldMatrix(), 1e-5f);
}

// The simulation never depends on drawing: a run that draws every frame and one
// that never draws leave every ball at exactly the same stepped poses.
TEST_F(InterpolationTest, DrawingLeavesTheSimulationUntouched) {
  auto run = [](bool draw) {
    ProcessState::Reset();
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->setPosition({0, -3, 0});
    floor->AddComponent<BoxCollider>()->setSize({12, 1, 1});
    std::vector<Ball> balls;
    for (int i = 0; i < 12; ++i) balls.push_back(MakeBall({-3.0f + 0.55f * i, 1.0f + 0.7f * (i % 4), 0}, 0.3f));
    std::vector<Vector3> poses;
    Engine::Get().RunFrame(kFirstFrame);
    for (int f = 0; f < 120; ++f) {
      Engine::Get().RunFrame(kFrame);
      if (draw)
        for (Renderer* r : Renderer::All()) (void)r->drawMatrix();
    }
    for (const Ball& b : balls) poses.push_back(b.body->transform()->position());
    return poses;
  };
  const std::vector<Vector3> drawn = run(true), headless = run(false);
  ASSERT_EQ(drawn.size(), headless.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].x, headless[i].x);
    EXPECT_EQ(drawn[i].y, headless[i].y);
  }
}

TEST_F(InterpolationTest, WarmStepsAndDrawMatricesAllocateNothing) {
  std::vector<Ball> balls;
  for (int i = 0; i < 30; ++i) balls.push_back(MakeBall({-4.0f + 0.28f * i, 2.0f + 0.9f * (i % 5), 0}, 0.12f));
  Engine::Get().RunFrame(kFirstFrame);
  for (int f = 0; f < 10; ++f) Engine::Get().RunFrame(kFrame);
  float sum = 0;
  int64_t allocations = 0;
  {
    test::AllocationCounter counter;
    for (int f = 0; f < 20; ++f) {
      Engine::Get().RunFrame(kFrame);
      for (Renderer* r : Renderer::All()) sum += r->drawMatrix().m[3][1];
    }
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace tt
