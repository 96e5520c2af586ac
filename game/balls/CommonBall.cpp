/*
 * Gives a ball the material and mass that belong to its value and manages the trail behind it.
 * Once the model exists, the material comes from a shared cache or arrives later through a load
 * callback, and a trail is taken from the pool. State changes clear the trail and switch it on,
 * and a reset hands it back.
 */
#include <map>
#include <string>

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/render/Components.h"
#include "engine/render/Material.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallParts.h"

namespace game {

namespace {

// Number materials built once per key from their files.
class BallMaterials : public tt::Singleton<BallMaterials> {
 public:
  // Balls with the same key share one material object, so a change made to it would show on each
  // of them.
  std::map<std::string, std::shared_ptr<tt::Material>> byKey;
};

}  // namespace

void CommonBall::InstantiateSuccess(tt::GameObject* _obj) {
  Ball::InstantiateSuccess(_obj);
  SetRotation(tt::Vector3{0, 0, 0});

  const int32_t value = m_Value;
  const std::string& key = Utils::Address::AddressAssetPath::Key(Utils::Address::AddressAssetPath::NumberMat, value);
  auto& cache = BallMaterials::Instance().byKey;
  if (auto it = cache.find(key); it != cache.end()) {
    ApplyMaterial(it->second, value);
  } else {
    // The load can finish after the ball has been pooled or given a new value. The handle covers
    // the first case, the captured value the second.
    PoolHandle<CommonBall> self(this);
    LoadMaterial(value, [self, value](const std::shared_ptr<tt::Material>& material) {
      if (CommonBall* b = self.get()) b->ApplyMaterial(material, value);
    });
  }

  // A trail left over from an earlier model goes back to the pool first, so the ball does not hold
  // on to two.
  if (m_TrailRenderer) PoolMgr::Reset(m_TrailRenderer);
  m_TrailRenderer = PoolMgr::Get<BallTrailRender>(::PoolType::BallTrailRender);
  if (m_TrailRenderer) m_TrailRenderer->InitModel(this);

  const float rowMass = BallDataMgr::Get().GetMassByValue(m_Value);
  if (rowMass > 0)
    SetMass(rowMass);
  else
    Log::Warning("no ball mass for value " + std::to_string(m_Value) + ": the template's mass is kept");
  if (m_TrailRenderer) m_TrailRenderer->SetWidth(m_BallRadiu());
}

void CommonBall::LoadMaterial(int32_t value) { LoadMaterial(value, nullptr); }

// Makes room for one more child under the number's parent and under the body, so that hanging the
// label and trail there later need not grow the lists.
void CommonBall::FitModel(tt::GameObject* model) {
  auto* unit = model ? model->GetComponentInChildren<UnitBehaviour>(true) : nullptr;
  if (!unit) return;
  unit->ResolveReferences();
  if (tt::Transform* number = unit->m_NumberParent.get()) number->ReserveChildren(number->childCount() + 1);
  // The trail rides on the unit's body.
  unit->transform()->ReserveChildren(unit->transform()->childCount() + 1);
}

void CommonBall::LoadMaterial(int32_t value, std::function<void(const std::shared_ptr<tt::Material>&)> done) {
  const std::string& key = Utils::Address::AddressAssetPath::Key(Utils::Address::AddressAssetPath::NumberMat, value);
  Utils::Address::AddressReferenceMgr<tt::Json>::GetReference(
      key, [&key, done = std::move(done)](const std::shared_ptr<Utils::Address::AddressReference<tt::Json>>& ref) {
        // A failed load or parse ends without calling `done`, so the ball keeps the material it
        // has. With a null `done` the call just fills the cache.
        if (!ref || !ref->m_Reference) return;
        auto& mats = BallMaterials::Instance().byKey;
        // Looked up again because several balls may ask for one key before the first load ends;
        // the later ones reuse what the first built.
        auto found = mats.find(key);
        if (found == mats.end()) {
          std::string error;
          auto m = tt::Material::FromJson(*ref->m_Reference, error);
          if (!m) {
            Log::DebugError(key + ": " + error);
            return;
          }
          found = mats.emplace(key, std::move(m)).first;
        }
        if (done) done(found->second);
      });
}

void CommonBall::ApplyMaterial(const std::shared_ptr<tt::Material>& material, int32_t forValue) {
  // A ball that asked for the material of 4 and has since become 8 drops the late result.
  if (forValue != m_Value || !ModelReady) return;
  if (auto* r = m_MeshRenderer.get()) r->setSharedMaterial(material);
}

void CommonBall::InitUnit() {
  Ball::InitUnit();
  if (m_TrailRenderer) {
    m_TrailRenderer->Clear();
    m_TrailRenderer->Emitting(false);
  }
}

void CommonBall::SetBallState(BallState _state) {
  Ball::SetBallState(_state);
  // These two states leave the trail as it is; other states drop the old streak and start a new
  // one.
  if (_state == BallState::BallReadyPipeline || _state == BallState::Reset) return;
  if (m_TrailRenderer) {
    m_TrailRenderer->Clear();
    m_TrailRenderer->Emitting(true);
  }
}

// Only a star ball has an effect: it doubles the value, so 8 becomes 16. A null attacker fails the
// cast and is ignored.
void CommonBall::BeAttack(EntityPhysic* _attacker, int32_t) {
  auto* ball = dynamic_cast<Ball*>(_attacker);
  if (!ball || !ball->IsSpecial() || ball->m_BallType != static_cast<int32_t>(BallType::StarBall)) return;
  Context().Balls().ChangeValue(this, tt::Mathf::SaturatingMul(2, m_Value));
}

void CommonBall::Reset() {
  // The trail's model hangs under this ball's model, so it is returned before the base class
  // resets the ball.
  if (m_TrailRenderer) {
    PoolMgr::Reset(m_TrailRenderer);
    m_TrailRenderer.reset();
  }
  Ball::Reset();
}

}  // namespace game
