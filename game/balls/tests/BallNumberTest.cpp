// Every ball on the board shows its number: the label is loaded, hung under the
// ball's number parent at the ball's own pose and shows the ball's value, however
// the ball came there (dropped, merged, changed, released from an obstacle after
// waiting off the board) and whatever the pools and idle instances held before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/balls/BallParts.h"
#include "game/balls/tests/BallFixture.h"

namespace game::test {
namespace {

class BallNumberTest : public BallFixture {
 protected:
  // Why `ball` shows no proper label; "" when it does.
  static std::string LabelFault(const Ball& ball) {
    const std::string who =
        "ball " + std::to_string(ball.m_Value) + " (" + std::string(BallStateName(ball.State())) + "): ";
    const BallNumber* n = ball.m_BallNumber.get();
    if (!n) return who + "no label";
    if (!n->IsActive()) return who + "label given back to its pool";
    if (n->m_Value != ball.m_Value) return who + "label shows " + std::to_string(n->m_Value);
    if (!n->ModelReady || !n->transform()) {
      // Its model is on the way (it arrives on a later frame); checked again then.
      const auto& load = n->m_AddressGObj;
      if (load && load->m_LoadState == Utils::Address::AddressGObj::LoadState::Loading) return "";
      return who + "label model missing";
    }
    const tt::Transform* t = n->transform();
    if (!ball.m_NumberParent() || t->parent() != ball.m_NumberParent()) return who + "label not on the ball";
    if (!t->gameObject()->activeInHierarchy()) return who + "label inactive";
    if (!Near(t->localPosition(), tt::Vector3::zero()) || !Near(t->localScale(), tt::Vector3::one()))
      return who + "label off its ball's pose";
    return "";
  }

  // Faults of every idle ball on the board whose model is in.
  std::vector<std::string> BoardFaults() const {
    std::vector<std::string> faults;
    for (const auto& box : logic->Boxes())
      for (const auto& b : box.GetAllActiveBall()) {
        if (!b->ModelReady || b->IsLeaving() || b->State() != BallState::BallIdle) continue;
        if (std::string f = LabelFault(*b); !f.empty()) faults.push_back(f);
      }
    return faults;
  }

  // The way an obstacle keeps a ball it holds: by checked handle only.
  PoolHandle<Ball> CreateHeld(int32_t value, tt::Vector3 pos) {
    auto ball = logic->CreateABall(value);
    ball->RemovePhysics();
    ball->SetMeshPosition(pos);
    return PoolHandle<Ball>(ball);
  }

  // What an obstacle does when it lets its ball go onto the board.
  void Release(Ball* ball) {
    if (!ball) {
      ADD_FAILURE() << "the held ball was lost before its obstacle let it go";
      return;
    }
    logic->AddActiveBall(std::static_pointer_cast<Ball>(ball->shared_from_this()));
    ball->SetBallState(BallState::BallIdle);
    ball->AddPhysics();
  }
};

// Two ice blocks with a ball each and a hole with its waiting ball: none of those
// balls is on the board yet and nobody but the ball logic owns them.
TEST_F(BallNumberTest, BallsWaitingOffTheBoardKeepTheirModelAndLabel) {
  BuildWalls();
  std::vector<PoolHandle<Ball>> held = {CreateHeld(8, {-2.4f, -4.3f, 0}), CreateHeld(8, {2.4f, -4.3f, 0}),
                                        CreateHeld(4, {0, -1.6f, 1})};
  RunFrames(5);
  for (size_t i = 0; i < held.size(); ++i) {
    Ball* b = held[i].get();
    ASSERT_NE(b, nullptr) << "held ball " << i << " was lost";
    EXPECT_TRUE(b->ModelReady) << i;
    EXPECT_EQ(LabelFault(*b), "") << i;
    // Its model went where a ball's model goes, not left ownerless in the scene.
    EXPECT_EQ(b->transform()->parent(), CommonRoot::Balls.get()) << i;
  }
  // The blocks break: their balls join the board, numbered where they were.
  Release(held[0].get());
  Release(held[1].get());
  RunFrames(2);
  EXPECT_EQ(BoxSize(8), 2);
  EXPECT_EQ(BoardFaults(), std::vector<std::string>{});
  EXPECT_TRUE(Near(held[0]->m_MeshPos(), {-2.4f, -4.3f, 0}, 0.2f));

  // The level ends with the hole's ball still waiting: it goes back to its pool
  // with the rest, and a holder resetting it afterwards finds nothing to do.
  Ball* waiting = held[2].get();
  logic->ResetAllBalls();
  EXPECT_FALSE(waiting->IsActive());
  EXPECT_EQ(held[2].get(), nullptr);
  EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::CommonBall)->ActiveCount(), 0);
  EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::BallNumber)->ActiveCount(), 0);
}

// A long game on one board, then a second game that reuses every pooled ball,
// label and idle instance of the first: drops, chains of merges and value changes
// (a star hit), and after every frame each idle ball shows its own number.
TEST_F(BallNumberTest, EveryIdleBallShowsItsNumberThroughMergesAndReuse) {
  BuildWalls();
  level->m_Step = 1000;
  auto star = std::make_shared<CommonBall>();  // any ball typed as a star will do here
  star->m_BallType = static_cast<int32_t>(BallType::StarBall);
  DriveBoard();
  for (int game = 0; game < 2; ++game) {
    tt::Random::InitState(42 + game);
    level->ReadyBallVlues.clear();
    for (int i = 0; i < 48; ++i) level->ReadyBallVlues.push_back(2 << tt::Random::Range(0, 3));
    // Two balls waiting in obstacles, released mid-game.
    PoolHandle<Ball> iced = CreateHeld(8, {-2.4f, -4.3f, 0});
    PoolHandle<Ball> holed = CreateHeld(16, {2.4f, -4.3f, 0});
    logic->StartDeal();
    int faults = 0;
    for (int drop = 0; drop < 40 && faults < 10; ++drop) {
      RunFor(450);
      logic->UpdateCurrentBallPos(tt::Random::Range(-3.0f, 3.0f));
      logic->UndoBall();
      if (drop == 10) Release(iced.get());
      if (drop == 15) Release(holed.get());
      if (drop % 7 == 3)
        if (Ball* b = logic->GetRandomBall(); b && b->State() == BallState::BallIdle && b->m_Value < 2048)
          b->BeAttack(star.get(), 0);
      for (int f = 0; f < 18; ++f) {
        RunFrames(1);
        for (const std::string& fault : BoardFaults()) {
          ADD_FAILURE() << "game " << game << ", drop " << drop << ", frame " << f << ": " << fault;
          ++faults;
        }
      }
    }
    EXPECT_GT(level->m_Score, 0) << "no merges happened in game " << game;
    logic->ResetAllBalls();
    RunFrames(2);
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

using KeepUprightTest = tt::test::EngineTest;

// The label stands upright whatever its ball's turn, and is written only when the
// ball turned: a resting ball's label is left alone (nothing marks it moved).
TEST_F(KeepUprightTest, TheLabelStandsUprightAndIsWrittenOnlyWhenItsBallTurns) {
  tt::GameObject* ball = tt::GameObject::Create("ball");
  tt::GameObject* label = tt::GameObject::Create("label");
  label->transform()->SetParent(ball->transform(), false);
  label->AddComponent<KeepUpright>();
  for (float degrees : {30.0f, 90.0f, 181.0f, -45.0f, 0.0f, 7.5f}) {
    ball->transform()->setLocalEulerAngles({0, 0, degrees});
    RunFrames(1);
    const tt::Quaternion q = label->transform()->rotation();
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f) << degrees;
    const uint32_t version = label->transform()->version();
    RunFrames(3);
    EXPECT_EQ(label->transform()->version(), version) << degrees << ": rewritten while its ball rests";
  }
}

}  // namespace
}  // namespace game::test
