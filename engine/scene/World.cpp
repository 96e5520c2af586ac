/*
 * Keeps the scene's root objects and one flat list of components, and runs the update, pause and
 * quit passes over that list by index. RunUpdate starts a component before its first Update, and
 * FixedUpdate waits until that has happened. A component that goes leaves a null in its slot, so a
 * pass in progress keeps its place; FlushDestroyed carries out the queued destructions and only
 * then closes the gaps. The singleton is made on first use and torn down by Shutdown.
 */
#include "engine/scene/World.h"

#include <algorithm>

#include "engine/core/ProcessState.h"
#include "engine/scene/Hooks.h"

namespace tt {

namespace {
World* g_world = nullptr;
}

World& World::Get() {
  if (!g_world) {
    g_world = new World();
    ProcessState::OnReset([] { World::Shutdown(); });
  }
  return *g_world;
}

void World::Shutdown() {
  if (!g_world) return;
  World* w = g_world;
  // Objects may still reach World::Get() while they go; keep it pointing here.
  while (!w->roots_.empty()) {
    // The root leaves the list before it dies, so code run by its destructor does not find a
    // half-destroyed entry in roots_. A root added meanwhile is caught by the next turn of the
    // loop.
    std::unique_ptr<GameObject> r = std::move(w->roots_.back());
    w->roots_.pop_back();
    r.reset();
  }
  g_world = nullptr;
  delete w;
}

void World::AddRoot(std::unique_ptr<GameObject> obj) { roots_.push_back(std::move(obj)); }

std::unique_ptr<GameObject> World::TakeRoot(GameObject* obj) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == obj) {
      // Ownership moves out before the erase, which would otherwise delete the object.
      auto owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  return nullptr;
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->transform()->root()->gameObject();
  if (!IsKeptAcrossLoads(root)) kept_.push_back(root);
}

bool World::IsKeptAcrossLoads(const GameObject* obj) const {
  const GameObject* root = const_cast<GameObject*>(obj)->transform()->root()->gameObject();
  return std::find(kept_.begin(), kept_.end(), root) != kept_.end();
}

void World::UnloadSceneObjects() {
  std::vector<GameObject*> doomed;
  // Collected first because DestroyNow erases from roots_, which would invalidate this loop's
  // iterator.
  for (auto& r : roots_)
    if (!IsKeptAcrossLoads(r.get())) doomed.push_back(r.get());
  for (GameObject* g : doomed) DestroyNow(g);
}

void World::Register(Component* c) {
  if (dynamic_cast<Transform*>(c)) return;
  c->updateSlot_ = static_cast<int32_t>(updateOrder_.size());
  updateOrder_.push_back(c);
}

void World::Unregister(Component* c) {
  // A slot is cleared only if it still holds this component, so a second call, finding -1, changes
  // nothing.
  if (c->updateSlot_ >= 0 && c->updateSlot_ < static_cast<int32_t>(updateOrder_.size()) && updateOrder_[c->updateSlot_] == c) {
    updateOrder_[c->updateSlot_] = nullptr;
    orderHasHoles_ = true;
  }
  c->updateSlot_ = -1;
}

static void CallOnDestroy(GameObject* obj) {
  for (int i = 0; i < obj->transform()->childCount(); ++i) CallOnDestroy(obj->transform()->GetChild(i)->gameObject());
  for (size_t i = 1; i < obj->componentCount(); ++i) {
    Component* c = obj->componentAt(i);
    if (c->enabled() && obj->activeInHierarchy()) Guarded("OnDisable", c, [&] { c->OnDisable(); });
    Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
  }
}

// Runs the hooks over the whole subtree while it is still intact, then drops the kept mark and
// unlinks the object from its parent or from roots_ before it is deleted.
void World::DestroyNow(GameObject* obj) {
  if (!obj) return;
  CallOnDestroy(obj);
  kept_.erase(std::remove(kept_.begin(), kept_.end(), obj), kept_.end());
  Transform* p = obj->transform()->parent();
  if (p) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    delete obj;
  } else {
    TakeRoot(obj).reset();
  }
}

void World::RunFixedUpdate() {
  size_t n = updateOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateOrder_[i];
    if (c && !c->noFixedUpdate_ && c->started_ && c->isActiveAndEnabled())
      Guarded("FixedUpdate", c, [&] { c->FixedUpdate(); });
  }
}

void World::RunUpdate() {
  // Components attached during this pass lie beyond n and wait for the next one.
  size_t n = updateOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateOrder_[i];
    if (!c || c->noUpdate_ || !c->isActiveAndEnabled()) continue;
    if (!c->started_) {
      // Set before the call, so Start is not run a second time however it ends.
      c->started_ = true;
      Guarded("Start", c, [&] { c->Start(); });
      c = updateOrder_[i];  // Start may have destroyed it
      if (!c || !c->isActiveAndEnabled()) continue;
    }
    Guarded("Update", c, [&] { c->Update(); });
  }
}

void World::FlushDestroyed() {
  // Destroy requests made while flushing run in the same flush.
  for (size_t i = 0; i < pendingComponentDestroy_.size(); ++i) {
    Component* c = pendingComponentDestroy_[i].get();
    if (!c) continue;
    GameObject* g = c->gameObject();
    c->destroyed_ = true;
    if (c->enabled_ && g->activeInHierarchy() && c->awoken_) Guarded("OnDisable", c, [&] { c->OnDisable(); });
    Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
    for (auto it = g->components_.begin(); it != g->components_.end(); ++it)
      if (it->get() == c) {
        g->components_.erase(it);
        break;
      }
  }
  pendingComponentDestroy_.clear();
  for (size_t i = 0; i < pendingDestroy_.size(); ++i)
    if (GameObject* g = pendingDestroy_[i].get()) DestroyNow(g);
  pendingDestroy_.clear();
  if (orderHasHoles_) {
    updateOrder_.erase(std::remove(updateOrder_.begin(), updateOrder_.end(), nullptr), updateOrder_.end());
    // Slots are renumbered to match: when [A, null, C] closes up, C moves from 2 to 1, and with
    // the old number Unregister would miss it and leave its pointer in the list.
    for (size_t i = 0; i < updateOrder_.size(); ++i) updateOrder_[i]->updateSlot_ = static_cast<int32_t>(i);
    orderHasHoles_ = false;
  }
}

// Disabled and inactive components are visited too, so pause and quit reach them.
void World::ForEachComponent(const std::function<void(Component*)>& fn) {
  size_t n = updateOrder_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = updateOrder_[i]) fn(c);
}

void World::BroadcastPause(bool paused) {
  ForEachComponent([&](Component* c) { Guarded("OnApplicationPause", c, [&] { c->OnApplicationPause(paused); }); });
}

void World::BroadcastQuit() {
  ForEachComponent([&](Component* c) { Guarded("OnApplicationQuit", c, [&] { c->OnApplicationQuit(); }); });
}

}  // namespace tt
