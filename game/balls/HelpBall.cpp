/*
 * Loads, sizes and hides the two pieces of the aim guide. The ghost picks its template by id or
 * value, and its radius is worked out when the model arrives; the scale tweens rely on that
 * radius. The line is hidden by moving it far away, with a flag that decides whether later moves
 * are accepted.
 */
#include "game/balls/HelpBall.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TransformTweens.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallParts.h"
#include "game/balls/BallTypes.h"

namespace game {

using Utils::Address::AddressAssetPath;

// ---- ghost ball ----------------------------------------------------------------

tt::Transform* HelpBall::Root() const { return CommonRoot::Balls; }

void HelpBall::InitModel(int32_t id, int32_t value) {
  m_ID = id;
  m_Value = value;
  // Special balls find their template through the item table, which may answer later; numbered
  // ones build the key straight from the value.
  if (id > kSpecialBallTypeFloor) {
    PoolHandle<HelpBall> self(this);
    Utils::Tables::TXTReadMgr<TXTData::TItems>::GetSingleData(
        std::string(AddressAssetPath::ItemPath), id, [self, id](Utils::Tables::RowPtr<TXTData::TItems> row) {
          HelpBall* h = self.get();
          // The ghost may have been reset or given another ball in the meantime. Reset sets the id
          // to 0, so a late row no longer matches.
          if (!h || h->m_ID != id) return;
          if (!row) {
            Log::DebugError(" Items == null ID ：" + std::to_string(id));
            return;
          }
          h->InstantiateModel(AddressAssetPath::Format(AddressAssetPath::HelpBallHead, row->AssetPath));
        });
    return;
  }
  InstantiateModel(AddressAssetPath::Key(AddressAssetPath::HelpBallOfValue, value));
}

void HelpBall::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  if (m_ID > 10999) {
    auto* ub = _obj->GetOrAddComponent<UnitBehaviour>();
    ub->ResolveReferences();
    m_UnitBehaviour = ub;
    m_NumberParentRef = ub->m_NumberParent;
    if (m_BallNumber) PoolMgr::Reset(m_BallNumber);
    m_BallNumber = PoolMgr::Get<BallNumber>(::PoolType::BallNumber);
    if (m_BallNumber) m_BallNumber->InitModel(m_NumberParentRef.get(), m_Value);
  }
  // If no row has this value the scale stays 0 and the ghost has no size; if several match, the
  // last one counts.
  float scale = 0;
  for (const auto& row : BallDataMgr::Get().m_Tballs)
    if (row && row->Value == m_Value) scale = row->Scale;
  // A row scale of 1.2 at a level scale of 0.5 gives a radius of 0.3 and a local scale of 0.6, the
  // diameter. Without a context the level factor is 1.
  m_Radius = scale * 0.5f * (m_Context ? m_Context->Level().BallScale() : 1.0f);
  SetLocalScale(tt::Vector3::one() * (2 * m_Radius));
  SetRotation(m_ID == static_cast<int32_t>(BallType::MissileBall) ? tt::Vector3{-90, 0, 0} : tt::Vector3{0, 0, 0});
}

void HelpBall::ScaleHide() {
  if (ModelReady && transform()) {
    // The running tween is stopped first, or a hide and a show would both write the scale. With no
    // model to animate, the size is set at once.
    tt::Tween::Kill(transform());
    tt::DOScale(transform(), 0.0f, kScaleSeconds);
  } else {
    SetLocalScale(tt::Vector3::zero());
  }
}

void HelpBall::ScaleShow() {
  if (ModelReady && transform()) {
    tt::Tween::Kill(transform());
    tt::DOScale(transform(), 2 * m_Radius, kScaleSeconds);
  } else {
    SetLocalScale(tt::Vector3::one() * (2 * m_Radius));
  }
}

void HelpBall::Reset() {
  if (m_BallNumber) {
    PoolMgr::Reset(m_BallNumber);
    m_BallNumber.reset();
  }
  // Stopped while the transform is still at hand, before the base class resets the entity.
  if (ModelReady && transform()) tt::Tween::Kill(transform());
  m_UnitBehaviour.reset();
  m_NumberParentRef.reset();
  m_ID = 0;
  EntityBase::Reset();
}

// ---- guide line ----------------------------------------------------------------

tt::Transform* HelpLine::Root() const { return CommonRoot::Balls; }

void HelpLine::Create() {
  InstantiateModel(std::string("Assets/AAAssets/Prefabs/Balls/Ball_Preview.prefab"));
}

void HelpLine::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  SetRotation(tt::Vector3{-270, -90, 90});
}

void HelpLine::SetPosition(tt::Vector3 pos) {
  // Moves are dropped while the line is switched off, so a position update cannot bring it back
  // into view.
  if (Show) EntityBase::SetPosition(pos);
}

void HelpLine::SetPosAndScale(float width, float height) {
  if (Show) SetLocalScale({width, 1, height});
}

// Leaves Show set, so the next SetPosition brings the line back. ScaleHide also clears it, which
// keeps the line away until ScaleShow.
void HelpLine::Hide() {
  if (Show) EntityBase::SetPosition(kHiddenPos);
}

void HelpLine::ScaleHide() {
  EntityBase::SetPosition(kHiddenPos);
  Show = false;
}

// Does not move the line: it reappears with the next SetPosition.
void HelpLine::ScaleShow() { Show = true; }

}  // namespace game
