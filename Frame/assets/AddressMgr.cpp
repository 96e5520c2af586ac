/*
 * Hands out object instances by key and takes them back for reuse. A request tries the key's idle
 * list first, then the instances reserved asleep, and last starts a new asynchronous build. An
 * entry's load state records what its user did while the instance was still on its way, and the
 * arrival acts on that state. Requests, returns and disposals keep HandedOut in step, because the
 * idle list's capacity is sized from it.
 */
#include "Frame/assets/AddressMgr.h"

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "Frame/time/TimeMgr.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace Utils::Address {

AddressGObjPtr AddressGObj::Create(const std::string& addressName, AddressInstSuccess cb) {
  auto obj = std::make_shared<AddressGObj>();
  obj->m_AddressName = addressName;
  obj->m_LoadState = LoadState::Loading;
  obj->m_AddressInstSuccess = std::move(cb);
  // A process reset changes the generation, which is how a completion from before the reset is
  // recognised and dropped.
  const int gen = tt::ProcessState::Generation();
  // The requester's callback often holds the requester, which holds this object:
  // whenever the delivery ends — arrived, failed or dropped by a reset — the
  // callback goes with it, so that cycle never outlives the request.
  struct Delivery {
    AddressGObjPtr obj;
    ~Delivery() {
      if (obj) obj->m_AddressInstSuccess = nullptr;
    }
  };
  // The completion shares ownership of this guard, so its destructor runs when the last copy of
  // that callback is destroyed, whether or not it was called.
  auto delivery = std::make_shared<Delivery>();
  delivery->obj = obj;
  tt::Assets::InstantiateAsync(addressName, [delivery, gen](tt::GameObject* go) {
    if (!go || gen != tt::ProcessState::Generation()) return;  // failure already reported
    delivery->obj->InstSuccess(go);
  });
  return obj;
}

// The state at arrival decides what happens: Dispose destroys the instance, Reset parks it without
// telling the requester, and Loading delivers it.
void AddressGObj::InstSuccess(tt::GameObject* go) {
  instance_ = go;
  loaded_ = true;
  switch (m_LoadState) {
    case LoadState::Dispose: Release(); break;
    case LoadState::Reset:
      // Given back before it arrived: park it out of sight.
      if (tt::Transform* pools = AddressMgr::PoolsRoot()) go->transform()->SetParent(pools, false);
      // Set after the parent is changed, so that the final position is the reset position.
      go->transform()->setPosition(m_ResetPos);
      break;
    case LoadState::Loading:
      // Becomes Active before the callback runs, so a callback that returns the entry at once has
      // its new state kept.
      m_LoadState = LoadState::Active;
      if (m_AddressInstSuccess) m_AddressInstSuccess(go);
      break;
    default: break;
  }
  m_AddressInstSuccess = nullptr;
}

void AddressGObj::Release() {
  if (tt::GameObject* go = instance_.get()) tt::GameObject::Destroy(go);
  instance_.reset();
}

void AddressGObjs::RoomToTakeBack(int32_t more) {
  // With 20 entries out, none idle and 2 more to come, this makes room for 22.
  IdleObjs.reserve(IdleObjs.size() + static_cast<size_t>(std::max(0, HandedOut) + more));
}

AddressGObjPtr AddressGObjs::GetAddressGObj(const std::string& addressName, AddressInstSuccess loadSuccess) {
  // Counted before RoomToTakeBack(0) below, so the room made there includes this request.
  ++HandedOut;
  // Entries whose instance was destroyed behind our back (a scene load took an
  // unparked instance) can never be handed out; drop them.
  while (!IdleObjs.empty() && IdleObjs.back()->Loaded() && !IdleObjs.back()->Instance()) IdleObjs.pop_back();
  if (!IdleObjs.empty() && IdleObjs.back()->Instance()) {
    AddressGObjPtr obj = IdleObjs.back();
    IdleObjs.pop_back();
    obj->m_LoadState = AddressGObj::LoadState::Active;
    // Runs before this function returns, so the caller does not hold the entry yet when its
    // callback is called.
    if (loadSuccess) loadSuccess(obj->Instance());
    return obj;
  }
  while (!ReservedObjs.empty()) {
    AddressGObjPtr obj = std::move(ReservedObjs.back());
    ReservedObjs.pop_back();
    tt::GameObject* asleep = obj->m_Asleep.get();
    if (!asleep) continue;  // destroyed while it slept
    obj->m_LoadState = AddressGObj::LoadState::Loading;
    obj->m_AddressInstSuccess = std::move(loadSuccess);
    WakingObjs.push_back(obj);
    // The entry stays in WakingObjs until then; the capture fits the callback inline.
    AddressGObj* raw = obj.get();
    const int gen = tt::ProcessState::Generation();
    tt::Assets::WakeAsync(asleep, [raw, gen](tt::GameObject* go) {
      // The generation is tested first: after a reset the entry behind the raw pointer may be
      // gone.
      if (gen == tt::ProcessState::Generation()) AddressMgr::Instance().m_AllAddress[raw->m_AddressName].Woken(raw, go);
    });
    return obj;
  }
  RoomToTakeBack(0);
  return AddressGObj::Create(addressName, std::move(loadSuccess));
}

void AddressGObjs::Woken(AddressGObj* raw, tt::GameObject* go) {
  auto it = std::find_if(WakingObjs.begin(), WakingObjs.end(), [raw](const AddressGObjPtr& o) { return o.get() == raw; });
  if (it == WakingObjs.end()) return;
  // Taken out of the list before delivery, because the callback may request another instance and
  // change WakingObjs.
  AddressGObjPtr obj = std::move(*it);
  WakingObjs.erase(it);
  obj->m_Asleep.reset();
  if (go)
    obj->InstSuccess(go);
  else
    obj->m_AddressInstSuccess = nullptr;
}

void AddressGObjs::ResetAddressGObj(const AddressGObjPtr& obj) {
  if (!obj) return;
  // Tested before anything changes: a second return would otherwise lower HandedOut twice and list
  // one entry for two users.
  if (std::find(IdleObjs.begin(), IdleObjs.end(), obj) != IdleObjs.end()) {
    Log::DebugError(" BUG _____ 回收了已经存在的资源");
    return;
  }
  if (obj->m_LoadState == AddressGObj::LoadState::Dispose) return;  // released; nothing to recycle
  --HandedOut;
  obj->timer = 0;
  obj->m_LoadState = AddressGObj::LoadState::Reset;
  if (tt::GameObject* go = obj->Instance()) go->transform()->setPosition(obj->m_ResetPos);
  IdleObjs.push_back(obj);
}

void AddressGObjs::DisposeAddressGObj(const AddressGObjPtr& obj) {
  if (!obj) return;
  // An idle entry was already subtracted when it was returned, and a disposed one when it was
  // disposed. Only an entry still out lowers the count here.
  if (std::erase(IdleObjs, obj) == 0 && obj->m_LoadState != AddressGObj::LoadState::Dispose) --HandedOut;
  // Still loading: the completion releases it.
  obj->m_LoadState = AddressGObj::LoadState::Dispose;
  obj->Release();
}

void AddressGObjs::UpdateState(float milisecond) {
  // Runs from the back so that erasing entry k does not shift the entries still to be visited.
  for (size_t k = IdleObjs.size(); k-- > 0;) {
    AddressGObj& e = *IdleObjs[k];
    if (e.m_LoadState == AddressGObj::LoadState::Reset) {
      e.timer += milisecond;
      // Only marks the entry; the next tick releases it. A request between the two ticks can still
      // take it and make it Active again.
      if (e.timer >= AddressGObj::m_Retain) e.m_LoadState = AddressGObj::LoadState::Dispose;
    } else if (e.m_LoadState == AddressGObj::LoadState::Dispose) {
      AddressGObjPtr keep = IdleObjs[k];
      IdleObjs.erase(IdleObjs.begin() + static_cast<std::ptrdiff_t>(k));
      keep->Release();
    }
  }
}

AddressMgr::AddressMgr() { EnsureTicking(); }

void AddressMgr::EnsureTicking() {
  // Registered on the shared chain of the live time manager; without one (tools,
  // tests) idle entries do not age until it appears.
  auto* time = Utils::Time::TimeMgr::Instance();
  // One registration per time manager: the same pointer returns early, and a different manager
  // gets its own event.
  if (!time || time == tickingOn_) return;
  tickingOn_ = time;
  time->AddEvent(Utils::Time::TimeState::Share, [](int32_t i, float ms) {
    if (AddressMgr::Exists()) AddressMgr::Instance().UpdateState(i, ms);
  });
}

AddressGObjPtr AddressMgr::InstantiateAsync(const std::string& addressName, AddressInstSuccess loadSuccess) {
  Instance().EnsureTicking();
  return Instance().m_AllAddress[addressName].GetAddressGObj(addressName, std::move(loadSuccess));
}

void AddressMgr::Reserve(const std::string& addressName, int count, const std::function<void(tt::GameObject*)>& fit) {
  AddressGObjs& objs = Instance().m_AllAddress[addressName];
  // Entries whose sleeping instance was destroyed must not count as ready, or too few would be
  // built.
  std::erase_if(objs.ReservedObjs, [](const AddressGObjPtr& o) { return !o->m_Asleep.get(); });
  const auto idle = std::count_if(objs.IdleObjs.begin(), objs.IdleObjs.end(),
                                  [](const AddressGObjPtr& o) { return o->Instance() != nullptr; });
  // Room to take every one back, and to wake them all at once, without growing a list.
  objs.RoomToTakeBack(count);
  objs.WakingObjs.reserve(static_cast<size_t>(count));
  // With 2 idle, 1 reserved and a count of 4, one instance is built. Asking again for a count
  // already met builds none.
  for (auto ready = idle + static_cast<std::ptrdiff_t>(objs.ReservedObjs.size()); ready < count; ++ready) {
    tt::GameObject* go = tt::Assets::InstantiateAsleep(addressName);
    if (!go) return;  // logged
    if (fit) fit(go);
    auto obj = std::make_shared<AddressGObj>();
    obj->m_AddressName = addressName;
    obj->m_Asleep = go;
    objs.ReservedObjs.push_back(std::move(obj));
  }
}

void AddressMgr::ResetAddressGobj(const AddressGObjPtr& addressGObj) {
  if (!addressGObj) return;
  auto& all = Instance().m_AllAddress;
  // Uses find, not [], so an entry with an unknown key is ignored and adds no empty list.
  auto it = all.find(addressGObj->m_AddressName);
  if (it != all.end()) it->second.ResetAddressGObj(addressGObj);
}

void AddressMgr::DisposeAddressGObj(const AddressGObjPtr& addressGObj) {
  if (!addressGObj) return;
  auto& all = Instance().m_AllAddress;
  auto it = all.find(addressGObj->m_AddressName);
  if (it != all.end()) it->second.DisposeAddressGObj(addressGObj);
}

void AddressMgr::UpdateState(int, float milisecond) {
  for (auto& [key, objs] : m_AllAddress) objs.UpdateState(milisecond);
}

void AddressMgr::SetPoolsRoot(std::function<tt::Transform*()> provider) {
  Instance().poolsProvider_ = std::move(provider);
}

tt::Transform* AddressMgr::PoolsRoot() {
  if (Exists() && Instance().poolsProvider_) return Instance().poolsProvider_();
  return CommonRoot::Pools.get();
}

}  // namespace Utils::Address
