// Random bytes as a level layout ("MapDataTables/DLevel_N"): read as a table,
// checked as the content checker checks a layout, and built into a board the way
// a level builds it (shipped templates and tables), then ticked for a moment.
// Nothing may crash, hang or leak, whatever the kinds, hit points, positions and
// Relevance texts say.
#include <memory>
#include <vector>

#include "Frame/app/AppComponents.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzKit.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/content/LayoutCheck.h"
#include "game/context/tests/StandInContext.h"
#include "game/link/Link.h"
#include "game/obstacles/ObstacleLogic.h"

namespace {

constexpr size_t kMaxRows = game::content::kMaxLayoutRows;  // more never passes the checker
constexpr float kFrameMs = 20;

void CheckAsTheCheckerDoes(const std::vector<const TXTData::TLevelPos*>& rows) {
  game::content::LayoutTables tables;
  tables.hasItem = [](int32_t id) { return id % 2 == 0; };
  tables.hasSound = [](int32_t id) { return id % 3 != 0; };
  tables.obstacleType = [](int32_t id, int32_t& type) {
    type = id % 20;
    return id % 5 != 0;
  };
  tables.hasBallSize = [](int32_t value) { return value > 0 && value <= 2048; };
  game::content::CheckLayout("fuzz", rows, tables, [](const std::string&) {});
}

void Build(const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows) {
  tt::Files::SetAssetRoot(TT_SOURCE_ASSETS);
  game::LinkModules();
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
  game::BallDataMgr::Instance().ReadyBallData();
  Utils::Tables::TXTReadMgr<TXTData::TObstacle>::GetData(std::string(TXTData::TObstacle::TableKey));
  tt::Engine& engine = tt::Engine::Get();
  engine.RunFrame(kFrameMs / 1000);

  // Balls a layout places are made by the real ball logic; the rest of the level is
  // a quiet stand-in.
  game::LevelContext context;
  game::test::StandInContext stand;
  auto balls = std::make_unique<game::BallLogic>(context);
  balls->ProvideTo(context);
  auto logic = std::make_unique<game::ObstacleLogic>(context);
  logic->ProvideTo(context);
  stand.FillRest(context);
  logic->ReadLevelPosBack(rows);
  for (int i = 0; i < 5 && !logic->LoadComplete(); ++i) engine.RunFrame(kFrameMs / 1000);
  logic->Active();
  for (int i = 0; i < 10; ++i) {
    logic->OnUpdate_Entitys(kFrameMs);
    engine.RunFrame(kFrameMs / 1000);
  }
  logic.reset();
  balls.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  auto table = Utils::Tables::ReadTextAssset<TXTData::TLevelPos>(fuzz::Text(data, size), "MapDataTables/DLevel_1");
  if (table->rows.size() > kMaxRows) return 0;
  std::vector<const TXTData::TLevelPos*> rows;
  for (auto& r : table->rows) rows.push_back(r.get());
  CheckAsTheCheckerDoes(rows);
  Build(table->rows);
  tt::World::Shutdown();
  tt::ProcessState::Reset();
  return 0;
}
