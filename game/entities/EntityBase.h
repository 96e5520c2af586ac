#pragma once
// The pooled scene entity. An entity owns one scene object (its model) that is
// instantiated asynchronously by asset key; until it arrives, position, rotation
// and scale are cached and applied on arrival. EntityPhysic adds the rigid body,
// colliders, joints and a measured vertical speed; UnitBehaviour is the component
// on the model that carries the template's references and forwards collision
// begins to the entity.
//
// Lifecycle: taken from PoolMgr -> (pose set, cached) -> InitModel/InstantiateModel
// -> model arrives (InstantiateSuccess -> SetParent(Root) -> InitData) -> used ->
// Reset (parked, model handed back to AddressMgr for reuse) or Dispose (model
// destroyed). Keep entities across frames through PoolHandle<T>; entities are
// owned by std::shared_ptr (the pool's factories make them so), which is also what
// lets UnitBehaviour::Entity() see that its entity was given back. A load started
// for an earlier use of an entity never reaches it after a Reset or Dispose.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Frame/assets/AddressMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/tables/TXTData.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace tt {
class Animator;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace tt

namespace game {

// Effect ids. Each value's name is the name of its template under
// "Assets/AAAssets/Prefabs/VFX/", so the names are data.
enum class EffectType : int32_t {
  None = 0,
  eff_collider_2 = 1,
  eff_collider_4 = 2,
  eff_collider_8 = 3,
  eff_collider_16 = 4,
  eff_collider_32 = 5,
  eff_collider_64 = 6,
  eff_collider_128 = 7,
  eff_collider_256 = 8,
  eff_collider_512 = 9,
  eff_collider_1024 = 10,
  eff_collider_2048 = 11,
  eff_heqiu = 12,
  eff_TNT = 13,
  eff_lightUpStar = 14,
  vfx_GenerateBuilding = 15,
  eff_bottle_bomb = 16,
  eff_TNT_plus = 17,
  eff_WoodenBox_bomb = 18,
  eff_Stone_bomb = 19,
  eff_Wallpaper_bomb = 20,
  eff_Flowerpot_bomb = 21,
  eff_Barrel_bomb = 22,
  eff_heqiu_big = 23,  // over the merge burst for big merges and combos
};
inline constexpr int32_t kEffectTypeCount = 24;

// The value's name ("eff_heqiu"); "" outside the enum.
std::string_view EffectTypeName(EffectType type);

enum class EffectDimensionality : int32_t {
  _2D = 0,  // under CommonRoot.EffectRoot2D (the 3-D effect root while there is none)
  _3D = 1,  // under CommonRoot.EffectRoot3D
};

// Board bounds beyond which an entity is out of the map (inclusive limits are in).
inline constexpr float kMapMaxY = 25.5f;
inline constexpr float kMapMinY = -26.5f;
inline constexpr float kMapMaxX = 24.4f;
inline constexpr float kMapMinX = -24.4f;

class EntityBase;
class EntityPhysic;

// Collision-begin callback of a UnitBehaviour.
using OnCollisonEnterListen = std::function<void(const tt::Collision&)>;

class EntityBase : public IPool {
 public:
  // Where parked entities wait (Reset); Dispose parks at (-5000, -500, 0).
  static constexpr tt::Vector3 kParkPos{-5000, -5000, 0};
  static constexpr tt::Vector3 kDisposePos{-5000, -500, 0};
  // "Assets/AAAssets/Prefabs/{0}" + template extension, filled with TItems.AssetPath.
  static std::string ItemAssetKey(std::string_view assetPath);

  EntityBase();
  ~EntityBase() override;

  // --- scene object ---
  tt::GameObject* gameObj() const { return _gameObj.get(); }
  void setGameObj(tt::GameObject* obj) { _gameObj = obj; }
  tt::Transform* transform() const;

  // --- pose: the transform when the model is ready, else the cache ---
  tt::Vector3 Pos() const;
  void SetPos(tt::Vector3 pos);
  tt::Vector3 LocalScale() const;
  void SetLocalScale(tt::Vector3 scale);
  tt::Quaternion Rotation() const;
  void SetRotation(tt::Quaternion rot);
  void SetRotation(tt::Vector3 euler);
  void SetName(const std::string&) {}

  // --- pool contract and virtual operations in slot order ---
  void Dispose() override;
  ::PoolType PoolType() const override = 0;
  virtual tt::Transform* Root() const = 0;  // scene root the model is parented to
  virtual void SetPosition(tt::Vector3 pos);
  // Loads the model of the item-table row `_ID` ("Tables/Items").
  virtual void InitModel(int32_t _ID);
  // Starts the asynchronous instantiation of `_Path`; the model arrives through
  // InstantiateSuccess, on a later frame unless an idle instance is reused.
  virtual void InstantiateModel(const std::string& _Path);
  virtual void InstantiateSuccess(tt::GameObject* _obj);
  virtual void InitData();
  virtual void SetParent(tt::Transform* _root, bool _worldPositionStays);
  void Reset() override;
  virtual bool IsOutMap(tt::Vector3 _pos) const;
  bool IsOutMap() const { return IsOutMap(Pos()); }

  // Item-row answer of InitModel.
  void ReadItemTxtBack(const std::shared_ptr<const TXTData::TItems>& row);

  bool ModelReady = false;
  int32_t m_ID = 0;
  Utils::Address::AddressGObjPtr m_AddressGObj;

 protected:
  tt::Ref<tt::GameObject> _gameObj;
  tt::Vector3 m_CachePos{-5000, -5000, 0};
  tt::Vector3 m_CacheScale{0, 0, 0};
  tt::Quaternion m_CacheRoataion{0, 0, 0, 0};

 private:
  // Bumped whenever the model is released, so a table answer or instantiation that
  // was started for an earlier use of this entity is ignored.
  uint32_t loadSerial_ = 0;
  std::string modelKey_;  // key buffer reused by every load of this entity
};

// The component on an entity's model: template references (read only by code) and
// the collision-begin callback.
class UnitBehaviour : public tt::Component, public tt::ICollisionListener {
 public:
  OnCollisonEnterListen m_OnCollisonEnterListen;

  // Back reference to the owning entity; null once that entity was given back,
  // disposed or handed out again.
  EntityBase* Entity() const { return m_Entity.get(); }
  // The entity behind a collider, through the UnitBehaviour on its object (or on
  // its body's object for colliders on child objects); null when none.
  static EntityBase* EntityOf(const tt::Collider* c);
  void SetEntity(EntityBase* entity) { m_Entity = PoolHandle<EntityBase>(entity); }
  // Replaces the single callback.
  void AddCollisonEnterCallBack(OnCollisonEnterListen listen) {
    m_OnCollisonEnterListen = std::move(listen);
    ++callbackVersion_;
  }
  void RemoveCollisonEnterCallBack() {
    m_OnCollisonEnterListen = nullptr;
    ++callbackVersion_;
  }

  void OnCollisionEnter(const tt::Collision& collision) override;

  // Template references, resolved from child paths in the template's JSON
  // ("trail", "effect", "meshRenderer", "numberParent", "animator", "select",
  // "particleSystem"; each a "/" path below the object, "" for the object itself).
  tt::Ref<tt::TrailRenderer> m_TrailRenderer;
  tt::Ref<tt::GameObject> m_Effect;
  tt::Ref<tt::MeshRenderer> m_MeshRenderer;
  tt::Ref<tt::Transform> m_NumberParent;
  tt::Ref<tt::Animator> m_Animator;
  tt::Ref<tt::GameObject> m_Select;
  tt::Ref<tt::ParticleSystem> m_ParticleSystem;

  // Reference paths kept from the template. The template builds children after
  // components, so they are resolved once the whole tree exists: by InitUnit, or
  // by Start at the latest. Idempotent; a path that names nothing leaves its
  // reference null.
  struct Paths {
    std::optional<std::string> trail, effect, meshRenderer, numberParent, animator, select, particleSystem;
  } paths;
  void ResolveReferences();
  void Start() override { ResolveReferences(); }

 private:
  PoolHandle<EntityBase> m_Entity;
  uint32_t callbackVersion_ = 0;
};

class EntityPhysic : public EntityBase {
 public:
  enum class Fly : int32_t { None = 0, NeedFly = 1 };

  EntityPhysic();
  ~EntityPhysic() override;

  // --- EntityBase overrides ---
  ::PoolType PoolType() const override { return ::PoolType::None; }
  tt::Transform* Root() const override;
  void Reset() override;
  void Dispose() override;  // also drops the joints and every reference into the model
  bool IsOutMap(tt::Vector3 _pos) const override;  // tests the current Pos, not _pos
  using EntityBase::IsOutMap;  // keep IsOutMap() visible (a subclass overriding the above needs this too)

  // --- virtual operations added here, in slot order ---
  virtual bool IsBall() const { return false; }
  virtual void InitUnit();
  virtual void AddExplosionForce(tt::Vector3 _pos, float _radiu, float _force);
  // Measures the vertical speed; subclasses call it at the end of their update.
  virtual void UpdateState(float _millisecond);
  virtual bool ISDied() const { return false; }
  virtual bool CanDestroy() const { return true; }
  virtual void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {}
  virtual void SetNeedFly(Fly _state) { NeedFly = _state; }
  // A chain link hung on another entity (iron chains) removes its own hinge joint
  // here; nothing for other entities.
  virtual void RemoveHingeJoint() {}

  // --- physics switches (cached; applied when the model arrives) ---
  void AddPhysics();
  void RemovePhysics();
  void AddForce();  // launch downwards at (0, -18, 0)
  void SetMeshPosition(tt::Vector3 pos);

  bool m_UseGravity() const { return UseGravityCache; }
  void Setm_UseGravity(bool on);
  // Acts on the first collider present in the order sphere, box, capsule, mesh.
  bool m_SphereColliderEnable() const { return ColliderCache; }
  void Setm_SphereColliderEnable(bool on);
  // The first collider present in that order, or null.
  tt::Collider* FirstCollider() const;

  float Mass() const { return mass; }
  void SetMass(float m);
  // Sets the body's velocity when there is one.
  void SetVelocity(tt::Vector3 v);

  // Body pose: the body transform when ready, else the caches.
  tt::Vector3 m_RigLoclPos() const;
  void Setm_RigLoclPos(tt::Vector3 p);
  tt::Vector3 m_MeshPos() const;
  void Setm_MeshPos(tt::Vector3 p);

  // --- joints (iron chains) ---
  // Puts a joint on the model now, switched off, for the next AddCharacterJoint:
  // a chain assembled in play then makes no component.
  void ReadyJoint();
  tt::CharacterJoint* AddCharacterJoint(int32_t& index);
  void SetRelevanceRig(tt::Rigidbody* rigidbody, int32_t i);
  void SetBeChain(EntityPhysic* childChain);
  void TryRemoveJoint();
  // Where joints go: the body's transform, else the model's.
  tt::Transform* JointHost() const;

  // --- prop selection: the model's marker ("select") shown, or the model lit up ---
  void BeSelect();
  void SelectRemove();
  bool m_Selected = false;

  UnitBehaviour* unitBehaviour() const { return m_UnitBehaviour.get(); }

  Fly NeedFly = Fly::None;
  tt::Ref<tt::SphereCollider> m_SphereCollider;
  tt::Ref<tt::MeshCollider> m_MeshCollider;
  tt::Ref<tt::BoxCollider> m_BoxCollider;
  tt::Ref<tt::CapsuleCollider> m_CapsuleCollider;
  tt::Ref<tt::Rigidbody> m_Rigidbody;
  bool UseGravityCache = true;
  bool ColliderCache = true;
  float m_Force = 300;
  tt::Ref<tt::Transform> m_RigTran;
  tt::Vector3 m_CacheLocalPos{};
  tt::Vector3 m_MeshCachePos{};
  float mass = 1;
  tt::Ref<UnitBehaviour> m_UnitBehaviour;
  std::vector<tt::Ref<tt::CharacterJoint>> m_HingeJoints;
  std::vector<tt::Ref<tt::Rigidbody>> m_RelevaRigidbodys;
  std::vector<PoolHandle<EntityPhysic>> m_BeChains;
  tt::Ref<tt::CharacterJoint> m_ReadyJoint;  // switched off until taken
  tt::Ref<tt::Animator> m_Animator;

  float lastVelocity = 0;
  float nowVelocity = 0;
  float m_RealYVelocity = 0;
  float lastPos = 0;

 private:
  void ForgetBody();
  void LightUp(bool on);
  bool massSet_ = false;  // Mass was written by code; applied to the body on arrival
};

// The entity behind a collider a query found: through the UnitBehaviour on its
// object, or on its body's object for colliders on child objects. Null when none.
EntityBase* EntityOfCollider(const tt::Collider* c);

// Registers UnitBehaviour with the component registry (templates name it
// "UnitBehaviour") and the entity module's pooled classes. Idempotent.
void LinkEntityComponents();
void LinkEntityPools();

}  // namespace game
