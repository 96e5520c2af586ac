// The energy meter on a real board: what merges and combos add, the full meter
// turning a ball special, pickups whose target left, a draw that names no kind,
// the sphere going with the HUD, and the end-of-level bonus balls.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "game/balls/SpecialBall.h"
#include "game/balls/tests/BallFixture.h"
#include "game/hub/EnergyLogic.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/SystemDataMgr.h"

namespace game::test {
namespace {

class EnergyTest : public BallFixture {
 protected:
  void SetUp() override {
    BallFixture::SetUp();
    CommonRoot::EnergyRoot = tt::GameObject::Create("EnergyRoot")->transform();
    LevelDataMgr::Instance().EnergyLevel = 5;
    meter = std::make_unique<EnergyLogic>(context);
    meter->ProvideTo(context);
    sphere = tt::GameObject::Create("EnergySphere");
    sphere->transform()->setPosition({3, 6, 0});
    meter->ShowEnergySphere(sphere->transform());
    SetSpecialWeights({1, 0, 0, 0, 0});
  }
  void TearDown() override {
    meter.reset();
    BallFixture::TearDown();
  }
  void SetSpecialWeights(std::vector<int32_t> w) {
    level->m_SpecialBallWeight = w;
    level->m_SpecialBallWeightScale.clear();
    int32_t sum = 0;
    for (int32_t x : w) level->m_SpecialBallWeightScale.push_back(sum += x);
    level->m_SpecialBallWeightSum = sum;
  }
  // Engine frames (tweens, model arrivals) with the meter ticked as the hub does.
  void Run(float ms) {
    for (float t = 0; t < ms; t += 25) {
      RunFrames(1);
      meter->OnUpdate(0, 25);
      Tick(25);
    }
  }
  int32_t Created(int kind) const { return logic->SpecialCounts().created[kind]; }

  std::unique_ptr<EnergyLogic> meter;
  tt::GameObject* sphere = nullptr;
};

struct AddCase {
  const char* name;
  int32_t levelId;
  bool running;
  int32_t mergedValue;  // 0: no merge
  int32_t combo;        // 0: no combo paid
  float energy;         // afterwards
  size_t pickups;       // combo pickups on their way
  float pickupValue;
};

}  // namespace

TEST_F(EnergyTest, MergesAndCombosFillTheMeterFromTheEnergyLevelOn) {
  const AddCase cases[] = {
      {"below the energy level", 4, true, 2048, 5, 0, 0, 0},
      {"not running", 5, false, 2048, 5, 0, 0, 0},
      {"2048 + 2048", 5, true, 2048, 0, 2560, 0, 0},
      {"combo of 2", 5, true, 0, 2, 0, 0, 0},
      {"combo of 3", 5, true, 0, 3, 0, 1, 768},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    level->m_LevelID = c.levelId;
    running = c.running;
    if (c.mergedValue) meter->AddCompoundEnergy(c.mergedValue);
    if (c.combo) meter->AddDoubleHitEnergy(c.combo);
    EXPECT_FLOAT_EQ(meter->m_NowEnergy, c.energy);
    ASSERT_EQ(meter->Pickups().size(), c.pickups);
    if (c.pickups) {
      EXPECT_FLOAT_EQ(meter->Pickups()[0]->m_Value, c.pickupValue);
    }
  }
}

TEST_F(EnergyTest, AComboPickupAddsItsEnergyWhenItReachesTheSphere) {
  logic->m_LastCompoundPos = {-2, -3, 0};
  meter->AddDoubleHitEnergy(4);
  EXPECT_FALSE(meter->CheckStability()) << "a pickup on its way";
  Run(2000);
  EXPECT_FLOAT_EQ(meter->m_NowEnergy, 4 * 256);
  EXPECT_TRUE(meter->CheckStability());
  EXPECT_FLOAT_EQ(meter->EnergyFill(), 1024.0f / 5120);
}

TEST_F(EnergyTest, TwoFullMetersGiveOneSpecialNowAndOneWhenABallJoins) {
  auto a = Spawn(2, {-2, 0, 0});
  auto b = Spawn(4, {2, 0, 0});
  meter->AddEnergy(10240);
  Run(1100);  // the fill tween ends
  EXPECT_FLOAT_EQ(meter->m_NowEnergy, 5120);
  ASSERT_EQ(meter->Pickups().size(), 1u);
  EXPECT_FLOAT_EQ(meter->Sphere()->m_NowValue, 0) << "no second meter chained from this completion";
  // The special ball joining the board is the next ball to join: the meter is
  // tried again then.
  Run(4000);
  EXPECT_EQ(Created(0), 2);
  EXPECT_EQ(meter->SpecialsFromEnergy(), 2);
  EXPECT_FLOAT_EQ(meter->m_NowEnergy, 0);
}

TEST_F(EnergyTest, APickupWhoseBallLeftChangesNothingAndTheEnergyStaysSpent) {
  auto target = Spawn(2, {-2, 0, 0});
  meter->AddEnergy(5120);
  Run(1100);
  ASSERT_EQ(meter->Pickups().size(), 1u);
  EXPECT_EQ(target->State(), BallState::ISChange);
  logic->RemoveBall(target.get());  // merged or hit away meanwhile
  Tick(25);
  Spawn(2, {-2, 0, 0});  // the pool may hand the same ball out again
  Run(2000);
  EXPECT_EQ(Created(0), 0);
  EXPECT_EQ(BoxSize(2), 1) << "the new ball is left alone";
  EXPECT_FLOAT_EQ(meter->m_NowEnergy, 0);
  EXPECT_TRUE(meter->Pickups().empty());
}

TEST_F(EnergyTest, ADrawOfNoKindLeavesTheBallAsItWas) {
  SetSpecialWeights({0, 0, 0, 0, 0});
  auto target = Spawn(4, {1, 0, 0});
  meter->AddEnergy(5120);
  Run(3000);
  EXPECT_EQ(CountLog("    -1"), 1);
  EXPECT_FALSE(target->IsLeaving());
  EXPECT_EQ(target->State(), BallState::BallIdle);
  EXPECT_EQ(BoxSize(4), 1);
}

TEST_F(EnergyTest, TheSphereGoesWithTheHud) {
  tt::GameObject::DestroyImmediate(sphere);
  meter->AddEnergy(6000);
  Run(1100);
  EXPECT_FLOAT_EQ(meter->m_NowEnergy, 6000) << "the meter counts on without a sphere";
  EXPECT_TRUE(Near(meter->m_EnergySphereShowPos(), {}));
}

TEST_F(EnergyTest, AWinWithStepsLeftDropsOneSpecialEvery300Ms) {
  auto row = std::make_shared<TXTData::TSystem>();
  row->FinalyBallLevel = 4;
  SystemDataMgr::Instance().OnRowRead(row);
  level->m_Step = 4;
  level->m_HoleValueWeight = {{8, 1}, {16, 1}};
  level->m_HoleBallValueWeightScale = {1, 2};
  level->m_HoleValueWeightSum = 2;
  running = false;
  meter->GameWinWithStep();
  std::vector<float> at;
  for (float t = 25; t <= 2000 && meter->GameWin(); t += 25) {
    const int32_t before = Created(0);
    meter->CreateEndStepEnergy(25);
    if (Created(0) > before) at.push_back(t);
  }
  EXPECT_EQ(at, (std::vector<float>{300, 600, 900, 1200}));
  EXPECT_FALSE(meter->GameWin());
  EXPECT_EQ(BoxSize(8) + BoxSize(16), 4);
}

}  // namespace game::test
