/*
 * Implements and registers two components: one keeps its object across scene loads, the other runs
 * delayed calls as routines and publishes itself through a static handle from Awake to OnDestroy.
 */
#include "Frame/app/AppComponents.h"

#include "Frame/app/DontDestoryOnLoadScript.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/app/StaticRef.h"
#include "engine/scene/ComponentRegistry.h"

void DontDestoryOnLoadScript::Start() { tt::World::Get().DontDestroyOnLoad(gameObject()); }

namespace {

StaticRef<IEnumeratorMgr> g_enumeratorMgr;

tt::Routine InvokeAfter(float secondes, InvokeCB cb) {
  co_await tt::WaitForSeconds{secondes};
  // Calling an empty std::function would throw.
  if (cb) cb();
}

template <class T>
tt::Component* AddPlain(tt::GameObject* obj, const tt::Json&, std::string&) {
  return obj->AddComponent<T>();
}

}  // namespace

IEnumeratorMgr* IEnumeratorMgr::Instance() { return g_enumeratorMgr.get(); }

void IEnumeratorMgr::Awake() { g_enumeratorMgr = this; }

void IEnumeratorMgr::OnDestroy() {
  // A runner that woke later may already hold the handle, so only the current holder clears it.
  if (g_enumeratorMgr.get() == this) g_enumeratorMgr = nullptr;
}

tt::RoutineId IEnumeratorMgr::InvokeCall(float secondes, InvokeCB cb) {
  return tt::Routines::Start(this, InvokeAfter(secondes, std::move(cb)));
}

TT_REGISTER_COMPONENT(DontDestoryOnLoadScript, AddPlain<DontDestoryOnLoadScript>);
TT_REGISTER_COMPONENT(IEnumeratorMgr, AddPlain<IEnumeratorMgr>);

void LinkAppComponents() {}
