/*
 * Runs the pooled town entities through their life: load, model arrival, placing and return to the
 * pool. Load fixes a building's footprint before asking for the model, so SetIndex can place it
 * while the model is still on its way. Light, road and rise requests are stored in flags, and
 * InitData replays them once the model's parts are resolved. Reset undoes what was done to the
 * model, since both model and entity may be used again.
 */
#include "game/hub/Builds.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Log.h"
#include "engine/render/Components.h"
#include "engine/tween/TransformTweens.h"

namespace game {

TT_REGISTER_POOL(Builds);
TT_REGISTER_POOL(PlusBuild);
TT_REGISTER_POOL(BuildArrow);
TT_REGISTER_POOL(BuildPreview);

void LinkTownPools() {
  auto reg = [](::PoolType type, auto make) {
    // A type that already has a maker keeps it, so calling this again changes nothing.
    if (!PoolMgr::IsRegistered(type)) PoolMgr::RegisterType(type, make);
  };
  reg(::PoolType::Builds, [] { return std::make_shared<Builds>(); });
  reg(::PoolType::PlusBuild, [] { return std::make_shared<PlusBuild>(); });
  reg(::PoolType::BuildArrow, [] { return std::make_shared<BuildArrow>(); });
  reg(::PoolType::BuildPreview, [] { return std::make_shared<BuildPreview>(); });
}

void BuildHelper::Resolve(tt::GameObject* model) {
  // Cleared first so that a model lacking one of the parts can't leave a reference to the previous
  // model's part.
  m_Road = nullptr;
  m_Build = nullptr;
  m_Renderer = nullptr;
  if (!model) return;
  tt::Transform* t = model->transform();
  if (tt::Transform* road = t->Find("Model/Road")) m_Road = road->gameObject();
  if (tt::Transform* build = t->Find("Model/Build")) {
    m_Build = build;
    m_Renderer = build->gameObject()->GetComponent<tt::MeshRenderer>();
  }
}

// ---------------------------------------------------------------- Builds

tt::Transform* Builds::Root() const { return CommonRoot::BuildRoot.get(); }

BuildType Builds::TypeOfItem(int32_t id) {
  using Items = Utils::Tables::TXTReadMgr<TXTData::TItems>;
  auto table = Items::Cached(std::string(TXTData::TItems::TableKey));
  auto row = table ? table->Find(id) : nullptr;
  // The cast doesn't check the range: a row with Type 9 passes through as 9, and FootprintOf then
  // gives it 0 x 0.
  return row ? static_cast<BuildType>(row->Type) : BuildType::None;
}

void Builds::Load(int32_t id) {
  m_ID = id;
  m_BuildType = TypeOfItem(id);
  const Footprint f = FootprintOf(m_BuildType);
  Width = f.Width;
  Height = f.Height;
  // The model is still requested in this case, but CanBuild refuses the empty footprint
  // everywhere.
  if (Width == 0) Log::DebugError("building " + std::to_string(id) + " has no footprint");
  InitModel(id);
}

void Builds::SetIndex(int32_t i, int32_t j, bool init, BuildGrid& grid) {
  m_I = i;
  m_J = j;
  Init = init;
  // Cells marked at an earlier anchor are not freed here; moving a marked building needs a Mark
  // with null at the old anchor first. Without init the building only stands there and the cells
  // stay free for others.
  if (init) grid.Mark(i, j, footprint(), this);
  SetPosition(BuildGrid::StandPoint(i, j, footprint()));
}

void Builds::Light(bool on) {
  light_ = on;
  if (tt::MeshRenderer* r = m_BuildHelper.m_Renderer.get()) r->SetInt("_Lighting", on ? 1 : 0);
}

void Builds::ShowRoad(bool on) {
  road_ = on;
  if (tt::GameObject* road = m_BuildHelper.m_Road.get()) road->SetActive(on);
}

void Builds::PlayCreate() {
  create_ = true;
  tt::Transform* body = m_BuildHelper.m_Build.get();
  if (!body) return;  // played when the model arrives
  create_ = false;
  // An earlier scale tween would otherwise keep writing to the same body. The rise starts at a
  // twentieth of the height, and OutBack carries it slightly past full size before it settles.
  tt::Tween::Kill(body);
  body->setLocalScale({1, 0.05f, 1});
  tt::DOScale(body, tt::Vector3{1, 1, 1}, kCreateSeconds).SetEase(tt::Ease::OutBack);
}

void Builds::InitData() {
  EntityBase::InitData();
  m_BuildHelper.Resolve(gameObj());
  // This has to come before PlayCreate, whose flattened starting scale it would otherwise
  // overwrite.
  if (tt::Transform* body = m_BuildHelper.m_Build.get()) body->setLocalScale({1, 1, 1});
  Light(light_);
  ShowRoad(road_);
  if (create_) PlayCreate();
}

// The grid isn't touched here, so the building's cells must be freed separately through
// BuildGrid::Mark or by dropping the grid.
void Builds::Reset() {
  if (tt::Transform* body = m_BuildHelper.m_Build.get()) {
    tt::Tween::Kill(body);
    body->setLocalScale({1, 1, 1});
  }
  // Both calls need the resolved parts, so they run before m_BuildHelper is emptied; after that
  // they would only set the flags and leave the model lit or without its road.
  Light(false);
  ShowRoad(true);
  m_BuildHelper = {};
  m_BuildType = BuildType::None;
  m_I = m_J = Width = Height = 0;
  Init = light_ = create_ = false;
  road_ = true;
  EntityBase::Reset();
}

// ---------------------------------------------------------------- markers

tt::Transform* PlusBuild::Root() const { return CommonRoot::BuildRoot.get(); }
tt::Transform* BuildArrow::Root() const { return CommonRoot::BuildRoot.get(); }
tt::Transform* BuildPreview::Root() const { return CommonRoot::BuildRoot.get(); }

void BuildPreview::InitData() {
  EntityBase::InitData();
  // A zero m_CacheScale counts as no size given and leaves the model's scale alone.
  if (tt::Transform* t = transform(); t && m_CacheScale != tt::Vector3{0, 0, 0}) t->setLocalScale(m_CacheScale);
}

void BuildArrow::InitData() {
  EntityBase::InitData();
  // The arrow bobs over the building; its model child moves, so the entity's own
  // position stays the one the town sets.
  if (tt::Transform* model = transform() ? transform()->Find("Model") : nullptr) {
    tt::Tween::Kill(model);
    model->setLocalPosition({0, 0, 0});
    // One cycle takes 1.2 seconds, 0.6 up and 0.6 down. The loop never ends by itself, so Reset
    // has to kill it.
    tt::DOLocalMoveY(model, 0.35f, 0.6f).SetEase(tt::Ease::InOutSine).SetLoops(-1, tt::LoopType::Yoyo);
  }
}

void BuildArrow::Reset() {
  if (tt::Transform* model = transform() ? transform()->Find("Model") : nullptr) {
    tt::Tween::Kill(model);
    model->setLocalPosition({0, 0, 0});
  }
  EntityBase::Reset();
}

}  // namespace game
