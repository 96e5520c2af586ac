/*
 * Supplies the shared ground for obstacle tests: scripted services that record calls and return
 * fixed answers, helpers for building rows, and a fixture that wires them to a real ObstacleLogic.
 * SetUp links components and pools, creates the scene roots, loads the tables, fills the context
 * and adds a frame hook. Lay then turns rows into a board and switches ticking on, Run advances
 * time, and Get, Count, Played and Effects read the outcome. Tests steer the outcome by changing
 * the public fields of level before a hit.
 */
#pragma once
// Obstacles on the shipped templates and tables, with a scripted level (targets),
// HUD and ball logic behind the obstacle services, and the obstacle logic ticked
// once per frame like the playing states do.
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Frame/app/AppComponents.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "engine/anim/AnimComponents.h"
#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Files.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "engine/assets/Template.h"
#include "Frame/tables/TXTReadMgr.h"
#include "game/balls/BallDataMgr.h"
#include "game/entities/EffectMgr.h"
#include "game/obstacles/Kinds.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/context/tests/StandInContext.h"
#include "testkit/TestKit.h"

namespace game::test {

// Item ids of the shipped obstacle models.
enum Item : int32_t {
  kIronCase = 16001, kCrate = 16002, kBucket = 16003, kFlowerpot = 16004, kLock = 16005, kChain = 16007,
  kRock = 16008, kIce = 16009, kWall = 16010, kWallpaper = 16011, kBomb = 16012, kCannon = 16013, kHole = 16014,
  kFlowerPart = 16015, kChainLink = 16016,
};

// Stands behind three services at once, so a change to targets is seen both by the lookup and by
// the count.
class ScriptedLevel : public ILevelInfo, public ILevelTargets, public ILevelDraws {
 public:
  int32_t level = 2;
  std::vector<std::pair<int32_t, int32_t>> targets;  // id -> remaining, in slot order
  std::vector<int32_t> cut, refreshed;
  bool throwOnCut = false;
  int32_t holeId = 10003;

  int32_t LevelID() const override { return level; }
  int32_t StepsLeft() const override { return 10; }
  float BallScale() const override { return 1; }
  // An entry with nothing remaining is passed over, so a met target reads as no target. On a miss,
  // index is set to the list's size, one past the last slot, and must not be used as a slot.
  bool ISTarget(int32_t id, int32_t& index) const override {
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].first == id && targets[i].second > 0) {
        index = static_cast<int32_t>(i);
        return true;
      }
    index = static_cast<int32_t>(targets.size());
    return false;
  }
  void CutTargetCount(int32_t id) override {
    // Thrown before the id is recorded, so a failed call leaves cut and targets untouched.
    if (throwOnCut) throw std::runtime_error("target table gone");
    // Recorded even if no target matches, which lets tests notice a wrong or repeated call that
    // the remaining counts would hide.
    cut.push_back(id);
    for (auto& t : targets)
      if (t.first == id && t.second > 0) --t.second;
  }
  void RefeshTargetView(int32_t id) override { refreshed.push_back(id); }
  int32_t RandomHoleBallID() override { return holeId; }
  int32_t RandomHoleBallValue() override { return 16; }
  bool RandomSpecialBallID(int32_t&) override { return false; }
};

class ScriptedHud : public ITargetSlots, public IHudBands {
 public:
  int leave = 0, come = 0;
  // Slots are 2 apart along x at a height of 9: index 0 gives x = -3 and index 1 gives x = -1.
  tt::Vector3 EliminateTargetPos(int32_t index) const override { return {-3.0f + 2.0f * index, 9.0f, 0}; }
  void AllLandLeave() override { ++leave; }
  void AllLandCome() override { ++come; }
};

// A ball as the obstacles see it: a tagged sphere with a type and a value.
class FakeBall : public EntityPhysic {
 public:
  ::PoolType PoolType() const override { return ::PoolType::CommonBall; }
  bool IsBall() const override { return true; }
  // Only notes the strength of the hit; a fake ball has no health to lose here.
  void BeAttack(EntityPhysic*, int32_t v) override { hits.push_back(v); }
  void Reset() override {
    // Counted across the object's whole life, since nothing here sets it back to 0.
    ++resets;
    EntityPhysic::Reset();
  }
  // Builds its own model at once (no template needed).
  void Build() {
    tt::GameObject* obj = tt::GameObject::Create("Ball");
    obj->setTag("Ball");
    obj->setLayer(tt::Layers::Entity);
    obj->AddComponent<tt::Rigidbody>();
    obj->AddComponent<tt::SphereCollider>()->setRadius(0.45f);
    obj->AddComponent<UnitBehaviour>();
    // Comes after the body, collider and behaviour have been added, so the object is handed over
    // complete, and before InitUnit.
    InstantiateSuccess(obj);
    InitUnit();
  }
  int32_t type = 10001;
  int32_t value = 2;
  bool idle = false, active = false;
  int targetChecks = 0, resets = 0;
  std::vector<int32_t> hits;
};

class ScriptedBalls : public IObstacleBalls {
 public:
  // Shares ownership of each created ball, so tests can still inspect one after the logic has let
  // go of it.
  std::vector<std::shared_ptr<FakeBall>> made;
  EntityPhysic* CreateABall(int32_t id, int32_t value) override {
    auto b = PoolMgr::Get<FakeBall>(::PoolType::CommonBall);
    b->type = id;
    b->value = value;
    // A ball from the pool may be a reused one, so flags from its former use are cleared. The hit
    // list and the two counters are not.
    b->idle = b->active = false;
    b->Build();
    made.push_back(b);
    return b.get();
  }
  // This cast and the ones below are unchecked: passing an entity that is not a FakeBall is
  // undefined behaviour.
  void AddActiveBall(EntityPhysic* b) override { static_cast<FakeBall*>(b)->active = true; }
  void SetBallIdle(EntityPhysic* b) override { static_cast<FakeBall*>(b)->idle = true; }
  void CheckTargetBall(EntityPhysic* b, bool) override { ++static_cast<FakeBall*>(b)->targetChecks; }
  void ChangeValue(EntityPhysic* b, int32_t v) override { static_cast<FakeBall*>(b)->value = v; }
  int32_t BallTypeOf(const EntityPhysic* b) const override { return static_cast<const FakeBall*>(b)->type; }
  int32_t BallValueOf(const EntityPhysic* b) const override { return static_cast<const FakeBall*>(b)->value; }
  float GetScaleByValue(int32_t v) const override { return BallDataMgr::Get().SafeScaleByValue(v); }
  // Doubles with each id: 10001 gives 2 and 10004 gives 16. Ids below 10000 would shift by a
  // negative amount, so they must not be passed.
  int32_t GetValueByID(int32_t id) const override { return 1 << (id - 10000); }
};

inline TXTData::TLevelPos Row(int32_t index, int32_t id, int32_t hp, ObstacleType kind, tt::Vector3 pos,
                              std::string relevance = "") {
  TXTData::TLevelPos r;
  r.Index = index;
  r.ID = id;
  r.HP = hp;
  // Stored as a plain number, which lets a test pass a kind that does not exist, such as 999.
  r.ObstacleType = static_cast<int32_t>(kind);
  r.Pos = pos;
  r.Relevance = std::move(relevance);
  return r;
}

// Compares axis by axis, not by distance, and a difference of exactly eps already fails.
inline bool Near(tt::Vector3 a, tt::Vector3 b, float eps = 1e-3f) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

class ObstacleFixture : public tt::test::EngineTest {
 protected:
  // May run several times on one fixture object, as the table tests call TearDown and SetUp for
  // each row. State that a test can change is therefore reset here and not left to the member
  // initialisers.
  void SetUp() override {
    EngineTest::SetUp();
    if (const char* root = std::getenv("TT_ASSET_ROOT")) tt::Files::SetAssetRoot(root);
    tt::LinkPhysicsComponents();
    tt::LinkRenderComponents();
    tt::LinkAnimComponents();
    tt::LinkAssetComponents();
    LinkEntityComponents();
    LinkEntityPools();
    LinkObstaclePools();
    // Has to precede the first CreateABall, which fetches its ball from this pool.
    PoolMgr::RegisterType(::PoolType::CommonBall, [] { return std::make_shared<FakeBall>(); });

    tt::GameObject* main = tt::GameObject::Create("MainScript");
    main->AddComponent<IEnumeratorMgr>();
    auto root = [&](const char* name) {
      tt::GameObject* o = tt::GameObject::Create(name);
      o->transform()->SetParent(main->transform());
      return o;
    };
    CommonRoot::AudioSource = root("Audio Source");
    CommonRoot::Pools = root("Pools")->transform();
    CommonRoot::Balls = root("Balls")->transform();
    CommonRoot::Obstacles = root("Obstacles")->transform();
    CommonRoot::EffectRoot3D = root("EffectRoot3D")->transform();

    // The shipped ball sizes and obstacle rows, as a level finds them after boot.
    BallDataMgr::Instance().ReadyBallData();
    Utils::Tables::TXTReadMgr<TXTData::TObstacle>::GetData(std::string(TXTData::TObstacle::TableKey));
    // Gives the table requests above a frame to be answered before a test lays anything.
    RunFrames(1);

    // Assigned in place, so the addresses put into the context below remain those of the members.
    level = ScriptedLevel{};
    hud = ScriptedHud{};
    balls.made.clear();
    ticking = false;
    context = LevelContext{};
    context.level = &level;
    context.targets = &level;
    context.draws = &level;
    context.panels.targetSlots = &hud;
    context.panels.bands = &hud;
    context.obstacleBalls = &balls;
    // Built once the scripted services are in the context; it then adds its own entry, and
    // FillRest runs last.
    logic = std::make_unique<ObstacleLogic>(context);
    logic->ProvideTo(context);
    stand.FillRest(context);
    // Ticks the obstacles once per engine frame, but only while ticking is set, so none are
    // updated during loading. It reads logic and frameMs at call time, so a test may change
    // frameMs between runs.
    hook_ = tt::Engine::Get().AddHook(tt::Phase::Update, "obstacle test tick", [this] {
      if (ticking) logic->OnUpdate_Entitys(frameMs);
    });
  }
  void TearDown() override {
    // The hook uses logic, so it has to go before logic is destroyed; the engine itself is torn
    // down last.
    tt::Engine::Get().RemoveHook(hook_);
    logic.reset();
    PoolMgr::UnregisterType(::PoolType::CommonBall);
    EngineTest::TearDown();
  }

  // Lays out `rows`, waits for every model and starts the level.
  void Lay(const std::vector<TXTData::TLevelPos>& rows) {
    std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>> ptrs;
    for (auto& r : rows) ptrs.push_back(std::make_shared<TXTData::TLevelPos>(r));
    logic->ReadLevelPosBack(ptrs);
    // Waits at most 20 frames for the models, so a missing one ends in a failed assertion rather
    // than an endless loop.
    for (int i = 0; i < 20 && !logic->LoadComplete(); ++i) RunFrames(1, frameMs);
    // A failure here leaves only Lay, not the calling test, which then carries on with ticking
    // still off.
    ASSERT_TRUE(logic->LoadComplete());
    logic->Active();
    ticking = true;
  }
  void Run(double ms) { RunFor(ms, frameMs); }

  template <class T = Obstacle>
  T* Get(ObstacleType kind, size_t i = 0) {
    // Null if the kind has no box, if i is past its end, or if the object is not a T. The pointer
    // is borrowed from the box, and indices shift when an obstacle leaves.
    ObstacleBox* box = logic->Box(kind);
    return box && i < box->m_Obstacles.size() ? dynamic_cast<T*>(box->m_Obstacles[i].get()) : nullptr;
  }
  size_t Count(ObstacleType kind) {
    ObstacleBox* box = logic->Box(kind);
    return box ? box->m_Obstacles.size() : 0;
  }
  // Plays of any of the ids first .. first + n - 1.
  int Played(int32_t first, int n = 1) {
    int total = 0;
    // Clips are counted under their id written as decimal text, so Played(30029, 3) adds up
    // "30029", "30030" and "30031".
    for (int i = 0; i < n; ++i) total += tt::Audio::Null()->CountPlayed(std::to_string(first + i));
    return total;
  }
  int Effects(EffectType type) {
    auto& all = EffectMgr::Instance().allEffects;
    auto it = all.find(type);
    // A type with no entry in the map counts as 0, so a test can ask for an effect that was never
    // shown.
    return it == all.end() ? 0 : it->second->InstanceCount();
  }

  StandInContext stand;
  LevelContext context;
  std::unique_ptr<ObstacleLogic> logic;
  ScriptedLevel level;
  ScriptedHud hud;
  ScriptedBalls balls;
  bool ticking = false;
  float frameMs = 20.0f;

 private:
  int hook_ = 0;
};

}  // namespace game::test
