#include "game/entities/EntityBase.h"

#include <array>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/Log.h"
#include "engine/render/Components.h"

namespace game {

namespace {

constexpr std::array<std::string_view, kEffectTypeCount> kEffectNames = {
    "None",
    "eff_collider_2",
    "eff_collider_4",
    "eff_collider_8",
    "eff_collider_16",
    "eff_collider_32",
    "eff_collider_64",
    "eff_collider_128",
    "eff_collider_256",
    "eff_collider_512",
    "eff_collider_1024",
    "eff_collider_2048",
    "eff_heqiu",
    "eff_TNT",
    "eff_lightUpStar",
    "vfx_GenerateBuilding",
    "eff_bottle_bomb",
    "eff_TNT_plus",
    "eff_WoodenBox_bomb",
    "eff_Stone_bomb",
    "eff_Wallpaper_bomb",
    "eff_Flowerpot_bomb",
    "eff_Barrel_bomb",
    "eff_heqiu_big",
};

// A never-set cached rotation is all zero; it means "no rotation".
tt::Quaternion OrIdentity(tt::Quaternion q) {
  return q == tt::Quaternion{0, 0, 0, 0} ? tt::Quaternion::identity() : q;
}

}  // namespace

std::string_view EffectTypeName(EffectType type) {
  const auto i = static_cast<int32_t>(type);
  return i >= 0 && i < kEffectTypeCount ? kEffectNames[static_cast<size_t>(i)] : std::string_view{};
}

// ---------------------------------------------------------------- EntityBase

std::string EntityBase::ItemAssetKey(std::string_view assetPath) {
  return Utils::Address::AddressAssetPath::Format(Utils::Address::AddressAssetPath::PrefabPathHead, assetPath);
}

// Room for the longest model key ("Assets/AAAssets/Prefabs/Obstacles/....prefab"),
// taken when the pool makes the entity rather than on its first load.
EntityBase::EntityBase() { modelKey_.reserve(96); }
EntityBase::~EntityBase() {
  if (m_AddressGObj) m_AddressGObj->m_AddressInstSuccess = nullptr;
}

tt::Transform* EntityBase::transform() const {
  tt::GameObject* go = _gameObj.get();
  return go ? go->transform() : nullptr;
}

tt::Vector3 EntityBase::Pos() const {
  if (ModelReady)
    if (tt::Transform* t = transform()) return t->position();
  return m_CachePos;
}

void EntityBase::SetPos(tt::Vector3 pos) {
  if (ModelReady)
    if (tt::Transform* t = transform()) t->setPosition(pos);
  m_CachePos = pos;
}

tt::Vector3 EntityBase::LocalScale() const {
  if (ModelReady)
    if (tt::Transform* t = transform()) return t->localScale();
  return m_CacheScale;
}

void EntityBase::SetLocalScale(tt::Vector3 scale) {
  if (ModelReady)
    if (tt::Transform* t = transform()) t->setLocalScale(scale);
  m_CacheScale = scale;
}

tt::Quaternion EntityBase::Rotation() const {
  if (ModelReady)
    if (tt::Transform* t = transform()) return t->rotation();
  return m_CacheRoataion;
}

void EntityBase::SetRotation(tt::Quaternion rot) {
  if (ModelReady)
    if (tt::Transform* t = transform()) t->setRotation(OrIdentity(rot));
  m_CacheRoataion = rot;
}

void EntityBase::SetRotation(tt::Vector3 euler) { SetRotation(tt::Quaternion::Euler(euler)); }

void EntityBase::SetPosition(tt::Vector3 pos) { SetPos(pos); }

void EntityBase::InitModel(int32_t _ID) {
  m_ID = _ID;
  using Items = Utils::Tables::TXTReadMgr<TXTData::TItems>;
  const std::string tableKey(TXTData::TItems::TableKey);
  // Once the table is cached the answer is immediate; take it without building a
  // callback, so a warm load allocates nothing.
  if (auto table = Items::Cached(tableKey)) {
    ReadItemTxtBack(table->Find(_ID));
    return;
  }
  const uint32_t serial = loadSerial_;
  std::weak_ptr<IPool> weak = weak_from_this();
  const bool shared = !weak.expired();
  EntityBase* self = this;
  Items::GetSingleData(tableKey, _ID, [weak, shared, self, serial](Utils::Tables::RowPtr<TXTData::TItems> row) {
    std::shared_ptr<IPool> keep = weak.lock();
    if (shared && !keep) return;  // the entity is gone
    // Given back (or reused for something else) while the table loaded.
    if (self->loadSerial_ != serial) return;
    self->ReadItemTxtBack(row);
  });
}

void EntityBase::ReadItemTxtBack(const std::shared_ptr<const TXTData::TItems>& row) {
  if (!row) {
    Log::DebugError(" Items == null ID ：" + std::to_string(m_ID));
    return;
  }
  if (m_ID == -1) return;
  // "Assets/AAAssets/Prefabs/{0}.prefab", built in place to reuse the buffer.
  modelKey_.clear();
  modelKey_.append("Assets/AAAssets/Prefabs/").append(row->AssetPath).append(".prefab");
  InstantiateModel(modelKey_);
}

void EntityBase::InstantiateModel(const std::string& _Path) {
  // A second load without a Reset would strand the first instance as active for
  // good; hand it back first.
  if (m_AddressGObj) {
    Utils::Address::AddressMgr::ResetAddressGobj(m_AddressGObj);
    m_AddressGObj.reset();
    _gameObj = nullptr;
    ModelReady = false;
  }
  const uint32_t serial = ++loadSerial_;
  EntityBase* self = this;
  // Small capture (fits std::function's inline buffer). Safe without a weak
  // reference: a handle given back or disposed never calls back, and the
  // destructor drops the callback of a handle still held.
  m_AddressGObj = Utils::Address::AddressMgr::InstantiateAsync(_Path, [self, serial](tt::GameObject* obj) {
    if (self->loadSerial_ == serial) self->InstantiateSuccess(obj);
  });
}

void EntityBase::InstantiateSuccess(tt::GameObject* _obj) {
  _gameObj = _obj;
  SetParent(Root(), true);
  InitData();
}

void EntityBase::InitData() {
  ModelReady = true;
  if (tt::Transform* t = transform()) {
    t->setPosition(m_CachePos);
    t->setRotation(OrIdentity(m_CacheRoataion));
  }
}

void EntityBase::SetParent(tt::Transform* _root, bool _worldPositionStays) {
  if (tt::Transform* t = transform()) t->SetParent(_root, _worldPositionStays);
}

void EntityBase::Reset() {
  SetPos(kParkPos);
  SetRotation(tt::Quaternion::identity());
  ++loadSerial_;
  if (m_AddressGObj) {
    Utils::Address::AddressMgr::ResetAddressGobj(m_AddressGObj);
    m_AddressGObj.reset();
  } else {
    Log::Warning("m_AddressGObj  == null");
  }
  _gameObj = nullptr;
  ModelReady = false;
}

void EntityBase::Dispose() {
  SetPos(kDisposePos);
  ++loadSerial_;
  if (m_AddressGObj) {
    Utils::Address::AddressMgr::DisposeAddressGObj(m_AddressGObj);
    m_AddressGObj.reset();
  } else {
    Log::Warning("m_AddressGObj  == null");
  }
  _gameObj = nullptr;
  ModelReady = false;
}

bool EntityBase::IsOutMap(tt::Vector3 _pos) const {
  return _pos.y > kMapMaxY || _pos.y < kMapMinY || _pos.x < kMapMinX || _pos.x > kMapMaxX;
}

// ------------------------------------------------------------- UnitBehaviour

EntityBase* UnitBehaviour::EntityOf(const tt::Collider* c) {
  if (!c || !c->gameObject()) return nullptr;
  if (auto* ub = c->gameObject()->GetComponent<UnitBehaviour>()) return ub->Entity();
  if (auto* rb = c->attachedRigidbody())
    if (auto* ub = rb->gameObject()->GetComponent<UnitBehaviour>()) return ub->Entity();
  return nullptr;
}

void UnitBehaviour::OnCollisionEnter(const tt::Collision& collision) {
  if (!m_OnCollisonEnterListen) return;
  // The callback may replace or remove itself (a ball that merges and is reset);
  // run it from a local so it is never destroyed while it runs. Moving a
  // std::function allocates nothing.
  OnCollisonEnterListen running = std::move(m_OnCollisonEnterListen);
  m_OnCollisonEnterListen = nullptr;
  const uint32_t version = callbackVersion_;
  running(collision);
  if (version == callbackVersion_ && !m_OnCollisonEnterListen) m_OnCollisonEnterListen = std::move(running);
}

namespace {

template <class T>
tt::Ref<T> FindComponent(tt::Transform* self, const std::optional<std::string>& path) {
  if (!self) return nullptr;
  if (!path) return self->gameObject()->GetComponentInChildren<T>(true);
  tt::Transform* t = path->empty() ? self : self->Find(*path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

tt::Transform* FindChild(tt::Transform* self, const std::optional<std::string>& path, std::string_view fallback) {
  if (!self) return nullptr;
  if (!path) return self->Find(fallback);
  return path->empty() ? self : self->Find(*path);
}

}  // namespace

void UnitBehaviour::ResolveReferences() {
  tt::Transform* self = transform();
  if (!self) return;
  m_TrailRenderer = FindComponent<tt::TrailRenderer>(self, paths.trail);
  m_MeshRenderer = FindComponent<tt::MeshRenderer>(self, paths.meshRenderer);
  m_Animator = FindComponent<tt::Animator>(self, paths.animator);
  m_ParticleSystem = FindComponent<tt::ParticleSystem>(self, paths.particleSystem);
  m_NumberParent = FindChild(self, paths.numberParent, "Number");
  tt::Transform* effect = FindChild(self, paths.effect, "Effect");
  m_Effect = effect ? effect->gameObject() : nullptr;
  tt::Transform* select = FindChild(self, paths.select, "Select");
  m_Select = select ? select->gameObject() : nullptr;
}

}  // namespace game
