/*
 * Attaches two pooled extras to a ball, its number label and its trail. For both, InitModel
 * remembers the ball and requests a model, InstantiateSuccess hangs the model under the ball, and
 * Reset parks it under a common root for reuse. State set before the model exists is stored and
 * applied when it arrives.
 */
#include "game/balls/BallParts.h"

#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/Log.h"
#include "game/balls/Ball.h"

namespace game {

using Utils::Address::AddressAssetPath;

// ---- number label ----------------------------------------------------------------

tt::Transform* BallNumber::Root() const { return CommonRoot::BallNumber; }

void BallNumber::InitModel(tt::Transform* parent, int32_t value) {
  m_Parent = parent;
  m_Value = value;
  m_NeedFly = EntityPhysic::Fly::None;
  Relayer();
  InstantiateModel(AddressAssetPath::Key(AddressAssetPath::BallNumberPath, value));
}

void BallNumber::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  tt::Transform* t = transform();
  if (!t) return;
  // The parent is looked up again here because it may be gone by the time the model arrives.
  if (tt::Transform* parent = m_Parent.get())
    t->SetParent(parent, false);
  else
    Log::DebugError("_________ ");
  _obj->setName("BallNumber-");
  t->setLocalPositionAndRotation(tt::Vector3::zero(), tt::Quaternion::identity());
  // Parking keeps the world pose, so a reused label would carry its last ball's
  // scale into the next one; it lives in its ball's space at scale one.
  t->setLocalScale(tt::Vector3::one());
  Relayer();
}

void BallNumber::SetNeedFly(EntityPhysic::Fly state) {
  m_NeedFly = state;
  Relayer();
}

void BallNumber::Relayer() {
  // Does nothing until the model is there. A SetNeedFly that comes earlier is only remembered, and
  // the call at the end of InstantiateSuccess applies it.
  if (!ModelReady || !transform()) return;
  ChangeLayerTool::ChangeLayer(transform(),
                               m_NeedFly == EntityPhysic::Fly::NeedFly ? AppLayers::Effect3D : AppLayers::Entity);
}

void BallNumber::Reset() {
  // Moves the label out of the ball's hierarchy before the base reset, so it no longer follows
  // that ball.
  if (tt::Transform* t = transform())
    t->SetParent(Root(), true);
  else
    Log::Warning("Number  __  Gameobject == null");
  m_Parent.reset();
  EntityBase::Reset();
}

// ---- trail -----------------------------------------------------------------------

tt::Transform* BallTrailRender::Root() const { return CommonRoot::BallTrailRender; }

void BallTrailRender::InitModel(CommonBall* ball) {
  m_Parent = PoolHandle<CommonBall>(ball);
  // The value picks the model, so without a ball nothing is requested.
  if (!ball) return;
  InstantiateModel(AddressAssetPath::Key(AddressAssetPath::BallTrailRenderPath, ball->m_Value));
}

void BallTrailRender::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  tt::Transform* t = transform();
  if (!t) return;
  CommonBall* ball = m_Parent.get();
  // Prefers the ball's m_RigTran and falls back to its root transform when there is none.
  tt::Transform* body = ball ? ball->m_RigTran.get() : nullptr;
  if (!body && ball) body = ball->transform();
  if (body) t->SetParent(body, false);
  _obj->setName("BallTrailRender");
  t->setLocalPosition(tt::Vector3::zero());
  t->setLocalScale(tt::Vector3::one());
  m_TrailRenderer = _obj->GetComponentInChildren<tt::TrailRenderer>(true);
  ChangeLayerTool::ChangeLayer(t, AppLayers::Entity);
  if (auto* tr = m_TrailRenderer.get()) tr->startWidth = width;
}

void BallTrailRender::SetWidth(float w) {
  // Takes half the trail's width, so 0.5 gives 1.0. It is kept even without a model, and
  // InstantiateSuccess then uses it as the start width.
  width = 2 * w;
  if (!ModelReady) return;
  if (auto* tr = m_TrailRenderer.get()) {
    tr->startWidth = width;
    tr->endWidth = kEndWidth;
  }
}

void BallTrailRender::Clear() {
  if (auto* tr = m_TrailRenderer.get()) tr->Clear();
}

void BallTrailRender::Emitting(bool on) {
  if (auto* tr = m_TrailRenderer.get()) tr->emitting = on;
}

void BallTrailRender::Reset() {
  if (tt::Transform* t = transform()) {
    t->SetParent(Root(), true);
    // Old points would otherwise show up at the next ball. Both calls go through m_TrailRenderer,
    // so they must come before it is cleared below. Emission stays off until Emitting(true) is
    // called.
    Clear();
    Emitting(false);
  } else {
    Log::Warning("BallTrailRender  __  Gameobject == null");
  }
  m_Parent.reset();
  m_TrailRenderer.reset();
  EntityBase::Reset();
}

}  // namespace game
