#include "game/entities/EffectMgr.h"

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/time/TimeMgr.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"

namespace game {

namespace {
constexpr tt::Vector3 kParked{-5000, -5000, 0};

// There is no separate 2-D effect root in this game: every in-game effect is 3-D,
// and a 2-D one shares the 3-D root rather than landing at the world root.
tt::Transform* EffectRoot(EffectDimensionality dim) {
  switch (dim) {
    case EffectDimensionality::_2D:
    case EffectDimensionality::_3D: return CommonRoot::EffectRoot3D.get();
  }
  return nullptr;
}
}  // namespace

// ------------------------------------------------------------------ Particle

Particle::Particle(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rot, float seconds)
    : lifeTime(seconds), Pos(pos), Rot(rot), effectType(type), Parent(EffectRoot(is2Dor3D)) {
  isPlaying_ = true;
  if (is2Dor3D != EffectDimensionality::_2D && is2Dor3D != EffectDimensionality::_3D) {
    // No key for that dimensionality: the particle runs its time without a picture.
    Log::Warning("Particle: no effect root for dimensionality " +
                        std::to_string(static_cast<int32_t>(is2Dor3D)));
    return;
  }
  // The particle lives as long as its Effects (the effect manager's lifetime); the
  // handle's callback is dropped in the destructor in case it outlives a reset.
  handle_ = Utils::Address::AddressMgr::InstantiateAsync(EffectMgr::EffectKey(type),
                                                          [this](tt::GameObject* obj) { InstSuccess(obj); });
}

Particle::~Particle() {
  if (handle_) handle_->m_AddressInstSuccess = nullptr;
}

void Particle::InstSuccess(tt::GameObject* obj) {
  instance_ = obj;
  particle_ = obj->GetComponentInChildren<tt::ParticleSystem>(true);
  std::vector<tt::ParticleSystem*> all;
  obj->GetComponentsInChildren(all, true);
  systems_.assign(all.begin(), all.end());
  obj->transform()->SetParent(Parent.get(), false);
  if (isPlaying_) {
    ShowInstance();
  } else {
    // Hidden before it arrived: it waits parked like any finished particle.
    Reset();
  }
}

void Particle::ShowInstance() {
  if (tt::GameObject* obj = instance_.get()) {
    obj->transform()->setPosition(Pos);
    obj->transform()->setRotation(Rot);
  }
  for (auto& ref : systems_)
    if (tt::ParticleSystem* ps = ref.get()) {
      ps->Clear(false);
      ps->Play(false);
    }
}

void Particle::Play(float seconds) {
  isPlaying_ = true;
  timer = 0;
  lifeTime = seconds;
  ShowInstance();
}

void Particle::Reset() {
  isPlaying_ = false;
  for (auto& ref : systems_)
    if (tt::ParticleSystem* ps = ref.get()) ps->Stop(false, true);
  if (tt::GameObject* obj = instance_.get()) obj->transform()->setPosition(kParked);
}

void Particle::_Update(float t) {
  if (lifeTime < 0) return;  // endless until hidden
  timer += t;
  if (lifeTime <= timer) {
    timer = 0;
    Reset();
  }
}

void Particle::SetRotation(tt::Quaternion rot) {
  Rot = rot;
  if (tt::GameObject* obj = instance_.get()) obj->transform()->setRotation(rot);
}

// ------------------------------------------------------------------- Effects

void Effects::PlayEffect(EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rot, float seconds) {
  for (Particle* p : Parteicles) {
    if (p->isPlaying()) continue;
    p->Pos = pos;
    p->SetRotation(rot);
    p->Play(seconds);
    // A particle that finished since the last tick is still listed as active;
    // listing it twice would tick it twice as fast.
    if (std::find(ActivateParteicles.begin(), ActivateParteicles.end(), p) == ActivateParteicles.end())
      ActivateParteicles.push_back(p);
    return;
  }
  owned_.push_back(std::make_unique<Particle>(effectType, is2Dor3D, pos, rot, seconds));
  ActivateParteicles.push_back(owned_.back().get());
}

void Effects::Prepare(int count) {
  const auto n = static_cast<size_t>(count);
  owned_.reserve(n);
  Parteicles.reserve(n);
  ActivateParteicles.reserve(n);
  while (owned_.size() < n) {
    // Every in-game effect is drawn under the 3-D root.
    owned_.push_back(
        std::make_unique<Particle>(effectType, EffectDimensionality::_3D, kParked, tt::Quaternion::identity(), 0.0f));
    Particle* p = owned_.back().get();
    p->Reset();
    Parteicles.push_back(p);
  }
}

void Effects::UpdateEffect(float t) {
  for (size_t k = ActivateParteicles.size(); k-- > 0;) {
    Particle* p = ActivateParteicles[k];
    if (p->isPlaying()) {
      p->_Update(t);
      continue;
    }
    ActivateParteicles.erase(ActivateParteicles.begin() + static_cast<std::ptrdiff_t>(k));
    if (std::find(Parteicles.begin(), Parteicles.end(), p) == Parteicles.end()) Parteicles.push_back(p);
  }
}

void Effects::HideEffect() {
  // Every particle is in one of the lists; one on its first run only in the active one.
  for (Particle* p : Parteicles)
    if (p->isPlaying()) p->Reset();
  for (Particle* p : ActivateParteicles)
    if (p->isPlaying()) p->Reset();
}

// ----------------------------------------------------------------- EffectMgr

EffectMgr::EffectMgr() { EnsureTicking(); }

void EffectMgr::EnsureTicking() {
  // Registered with the live time manager; without one (tools, tests) the effects
  // do not age until it appears.
  auto* time = Utils::Time::TimeMgr::Instance();
  if (!time || time == tickingOn_) return;
  tickingOn_ = time;
  time->AddEvent(Utils::Time::TimeState::Share, [](int32_t i, float ms) {
    if (EffectMgr::Exists()) EffectMgr::Instance().UpdateState(i, ms);
  });
}

const std::string& EffectMgr::EffectKey(EffectType type) {
  return Utils::Address::AddressAssetPath::Key(Utils::Address::AddressAssetPath::EffectPath, EffectTypeName(type));
}

void EffectMgr::PlayEffect(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Quaternion rotation,
                           float seconds) {
  if (type == EffectType::None) return;
  if (EffectTypeName(type).empty()) {
    Log::Warning("EffectMgr.PlayEffect: unknown effect " + std::to_string(static_cast<int32_t>(type)));
    return;
  }
  EffectMgr& mgr = Instance();
  mgr.EnsureTicking();
  std::unique_ptr<Effects>& slot = mgr.allEffects[type];
  if (!slot) slot = std::make_unique<Effects>(type);
  slot->PlayEffect(is2Dor3D, pos, rotation, seconds);
}

void EffectMgr::PlayEffect(EffectType type, EffectDimensionality is2Dor3D, tt::Vector3 pos, tt::Vector3 eulerAngles,
                           float seconds) {
  PlayEffect(type, is2Dor3D, pos, tt::Quaternion::Euler(eulerAngles), seconds);
}

void EffectMgr::Prepare(EffectType type, int count) {
  if (type == EffectType::None || EffectTypeName(type).empty()) return;
  EffectMgr& mgr = Instance();
  mgr.EnsureTicking();
  std::unique_ptr<Effects>& slot = mgr.allEffects[type];
  if (!slot) slot = std::make_unique<Effects>(type);
  slot->Prepare(count);
}

void EffectMgr::HideEffect(EffectType type) {
  if (!Exists()) return;
  auto& all = Instance().allEffects;
  auto it = all.find(type);
  if (it != all.end()) it->second->HideEffect();
}

void EffectMgr::UpdateState(int32_t, float milisecond) {
  const float t = milisecond * 0.001f;
  for (auto& [type, effects] : allEffects) effects->UpdateEffect(t);
}

}  // namespace game
