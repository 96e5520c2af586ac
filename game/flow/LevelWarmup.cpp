#include "game/flow/LevelWarmup.h"

#include <filesystem>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressMgr.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Files.h"
#include "engine/render/Material.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Routine.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/balls/Ball.h"
#include "game/balls/BallTypes.h"
#include "game/balls/SpecialBall.h"
#include "game/entities/EffectMgr.h"
#include "game/entities/MomentEntity.h"
#include "game/obstacles/ObstacleLogic.h"

namespace game {

namespace {

using Utils::Address::AddressAssetPath;
using Utils::Address::AddressMgr;

// Every template in the asset folder `folder` whose name starts with `prefix`,
// readied `count` times.
void ReserveFolder(const char* folder, std::string_view prefix, int count,
                   const std::function<void(tt::GameObject*)>& fit = {}) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(tt::Files::AssetRoot()) / "Prefabs" / folder, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() != ".prefab" || !file.stem().string().starts_with(prefix)) continue;
    AddressMgr::Reserve(std::string("Assets/AAAssets/Prefabs/") + folder + "/" + file.filename().string(), count, fit);
  }
}

}  // namespace

void WarmLevelAssets() {
  // The town's buildings are not a level's; the views are its panels and banners.
  for (const char* folder : {"Prefabs/Balls", "Prefabs/BallNumber", "Prefabs/HelpBall", "Prefabs/Obstacles",
                             "Prefabs/Specials", "Prefabs/Props", "Prefabs/VFX", "Prefabs/Banners", "Views"})
    tt::Assets::ParseTemplates(folder);
  // The materials the templates name, with their textures (the town's too: a
  // few files).
  namespace fs = std::filesystem;
  const fs::path root = tt::Files::AssetRoot();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root / "Materials", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".mat")
      tt::Material::LoadAsset(fs::relative(it->path(), root, ec).generic_string());
  // Every sound of the table, loaded now rather than on its first play.
  tt::Audio::RegisterAssetLoaders();
  Utils::Tables::TXTReadMgr<TXTData::TSounds>::GetData(
      std::string(Utils::Address::AddressAssetPath::SoundsPath), [](const auto& rows) {
        for (const auto& row : rows)
          if (row)
            Utils::Address::AddressReferenceMgr<tt::AudioClip>::GetReference(AudioMgr::ClipKey(row->AssetPath),
                                                                             nullptr);
      });
}

void WarmLevelPools() {
  // Enough for a full board: the most balls a level holds at once, with room for
  // the merges in flight; the rest for what a level creates a few of.
  constexpr int32_t kBoard = 48;
  constexpr int32_t kFew = 8;
  constexpr int32_t kBallsOfAValue = 16;
  constexpr int32_t kEffectsOfAKind = 24;  // a chain of merges within an effect's second
  constexpr int kTweens = 256;  // merges, flights, the HUD's bars and banners at once
  static constexpr struct {
    PoolType type;
    int32_t count;
  } kPools[] = {
      {PoolType::CommonBall, kBoard}, {PoolType::BallNumber, kBoard},     {PoolType::BallTrailRender, kBoard},
      {PoolType::HelpBall, 2},        {PoolType::StarBall, kFew},         {PoolType::BombBall, kFew},
      {PoolType::GoldBall, kFew},     {PoolType::MissileBall, kFew},      {PoolType::BottleBall, kFew},
      {PoolType::TrophyBall, kFew},   {PoolType::RockObstacle, kRocksReady}, {PoolType::ChildFlowerpotObstacle, 2 * kFew},
      {PoolType::MomentEntity, kFew}, {PoolType::GetEnergy, kFew},
  };
  for (const auto& pool : kPools) PoolMgr::Prefill(pool.type, pool.count);
  // The roots the entities are parked under and woken instances pass through.
  for (tt::Transform* root : {CommonRoot::Balls.get(), CommonRoot::BallNumber.get(), CommonRoot::BallTrailRender.get(),
                              CommonRoot::Obstacles.get(), CommonRoot::EffectRoot3D.get(), CommonRoot::EnergyRoot.get(),
                              CommonRoot::Pools.get()})
    if (root) root->ReserveChildren(root->childCount() + 2 * kBoard);
  tt::World::Get().ReserveRoots(kBoard);
  tt::World::Get().ReserveDestroys(kBoard);
  tt::Tween::Reserve(kTweens);
  // Bodies and colliders of a full board with its obstacles, parts and effects.
  tt::PhysicsWorld::Get().Reserve(1024, 2048);
  // The banners' manager ticks from its first banner on.
  MomentEntityMgr::Instance();
  SpecialBall::ReadyScratch();
  // Delayed calls (a cannon's shot) run as routines.
  tt::Routines::Reserve(64, 4);

  // The balls of each value with their numbers, trails and materials; one helper
  // ball head of each.
  for (int32_t value = 2; value <= kMaxBallValue; value *= 2) {
    AddressMgr::Reserve(AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, "Balls/Ball_" + std::to_string(value)),
                        kBallsOfAValue, &CommonBall::FitModel);
    AddressMgr::Reserve(AddressAssetPath::Key(AddressAssetPath::BallNumberPath, value), kBallsOfAValue);
    AddressMgr::Reserve(AddressAssetPath::Key(AddressAssetPath::BallTrailRenderPath, value), kBallsOfAValue);
    AddressMgr::Reserve(AddressAssetPath::Key(AddressAssetPath::HelpBallOfValue, value), 1, &CommonBall::FitModel);
    CommonBall::LoadMaterial(value);
  }
  // The town's effect plays outside levels.
  for (int32_t type = 1; type < kEffectTypeCount; ++type)
    if (static_cast<EffectType>(type) != EffectType::vfx_GenerateBuilding)
      EffectMgr::Prepare(static_cast<EffectType>(type), kEffectsOfAKind);
  // Special balls carry a number too.
  ReserveFolder("Specials", "", kFew, &CommonBall::FitModel);
  AddressMgr::Reserve(AddressAssetPath::Key(AddressAssetPath::GetEnergyPath, {}), kFew);
  ReserveFolder("Banners", "", 2);
  AddressMgr::Reserve(std::string(kRockPrefab), kRocksReady);
  ReserveFolder("Obstacles", "FlowerpotPart", 2 * kFew);
}

}  // namespace game
