#pragma once
// Instances of object templates by key, recycled through per-key idle lists. A
// returned instance is parked at (-5000, -5000, 0) and handed out again in the same
// call; one left idle for three minutes of shared ticks is released.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/Scene.h"

namespace Utils::Address {

using AddressInstSuccess = std::function<void(tt::GameObject* instance)>;

class AddressGObj {
 public:
  enum class LoadState { None = 0, Loading = 1, Active = 2, Reset = 3, Dispose = 4 };
  static constexpr float m_Retain = 180000;  // ms an idle instance is kept
  static constexpr int Minutes = 3;

  std::string m_AddressName;
  LoadState m_LoadState = LoadState::None;
  AddressInstSuccess m_AddressInstSuccess;
  tt::Vector3 m_ResetPos{-5000, -5000, 0};
  float timer = 0;
  // An instance readied ahead (AddressMgr::Reserve), asleep until this entry is
  // handed out and delivered.
  tt::Ref<tt::GameObject> m_Asleep;

  tt::GameObject* Instance() const { return instance_.get(); }
  // The load has completed; the instance may since have been destroyed by others.
  bool Loaded() const { return loaded_; }

  // Starts the asynchronous instantiation of the key.
  static std::shared_ptr<AddressGObj> Create(const std::string& addressName, AddressInstSuccess cb);
  void InstSuccess(tt::GameObject* instance);
  void Release();

 private:
  tt::Ref<tt::GameObject> instance_;
  bool loaded_ = false;
};
using AddressGObjPtr = std::shared_ptr<AddressGObj>;

class AddressGObjs {
 public:
  std::vector<AddressGObjPtr> IdleObjs;  // last in, first out
  std::vector<AddressGObjPtr> ReservedObjs;  // readied ahead, handed out when none is idle
  std::vector<AddressGObjPtr> WakingObjs;    // handed out from the reserve, not delivered yet
  int32_t HandedOut = 0;                     // out with their users, not yet taken back

  AddressGObjPtr GetAddressGObj(const std::string& addressName, AddressInstSuccess loadSuccess);
  void ResetAddressGObj(const AddressGObjPtr& obj);
  void DisposeAddressGObj(const AddressGObjPtr& obj);
  void UpdateState(float milisecond);
  // A reserved entry's instance has been delivered (null: it was destroyed asleep).
  void Woken(AddressGObj* entry, tt::GameObject* instance);
  // Room in the idle list for every entry out: taking them back allocates nothing.
  void RoomToTakeBack(int32_t more);
};

class AddressMgr : public tt::Singleton<AddressMgr> {
 public:
  AddressMgr();
  std::map<std::string, AddressGObjs> m_AllAddress;

  // Calls `loadSuccess` exactly once with the instance: at once when an idle one is
  // reused, else when the instantiation completes on a later frame.
  static AddressGObjPtr InstantiateAsync(const std::string& addressName, AddressInstSuccess loadSuccess);
  // Readies `count` instances of the key to be handed out without building one
  // (a loading screen's work): idle ones count, the rest are built now and sleep.
  // A readied one is delivered as a new one would be: on the next frame.
  // `fit`, when given, readies each instance built (room for what is attached to it).
  static void Reserve(const std::string& addressName, int count,
                      const std::function<void(tt::GameObject*)>& fit = nullptr);
  static void ResetAddressGobj(const AddressGObjPtr& addressGObj);
  static void DisposeAddressGObj(const AddressGObjPtr& addressGObj);
  // The shared-tick step: ages and releases idle entries of every key.
  void UpdateState(int i, float milisecond);

  // Where late arrivals are parked; CommonRoot.Pools unless a test sets another.
  static void SetPoolsRoot(std::function<tt::Transform*()> provider);
  static tt::Transform* PoolsRoot();

 private:
  void EnsureTicking();
  std::function<tt::Transform*()> poolsProvider_;
  const void* tickingOn_ = nullptr;  // the time manager our tick is registered with
};

}  // namespace Utils::Address
