/*
 * Builds, searches and tears down scene objects, and calls their components' Awake, OnEnable and
 * OnDisable. A new object is handed to the World as a root. A change of active state takes two
 * passes: the flags of the whole subtree are set first, then the hooks run, so a hook sees the
 * final state. Destroy only queues work with the World, while DestroyImmediate has it done at
 * once.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/Hooks.h"
#include "engine/scene/World.h"

namespace tt {

namespace {
uint64_t g_layerVersion = 0;
}  // namespace

void GameObject::setLayer(int l) {
  if (l == layer_) return;
  layer_ = l;
  ++g_layerVersion;
}

uint64_t GameObject::LayerVersion() { return g_layerVersion; }

GameObject::GameObject(std::string name, std::unique_ptr<Transform> t) : name_(std::move(name)) {
  // The transform takes slot 0 and skips Attach, so it is marked awoken here and gets no Awake or
  // OnEnable.
  transform_ = t.get();
  t->gameObject_ = this;
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, newest first, then our components (newest first).
  while (!transform_->children_.empty()) {
    GameObject* c = transform_->children_.back();
    transform_->children_.pop_back();
    delete c;
  }
  while (components_.size() > 1) components_.pop_back();
  // Only the transform is left; it goes last because transform_ points to it while the others are
  // destroyed.
  components_.clear();
}

GameObject* GameObject::Create(std::string name) { return CreateWithTransform(std::move(name), std::make_unique<Transform>()); }

GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> t) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), std::move(t)));
  GameObject* raw = obj.get();
  World::Get().AddRoot(std::move(obj));
  return raw;
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_->parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // With A active, B below it switched off and C below B, switching A off changes A and stops at
  // B, whose flag was already false.
  if (now == activeInHierarchy_) return;  // and so for everything below
  activeInHierarchy_ = now;
  for (GameObject* child : transform_->children_) child->RefreshActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  World::Get().Register(raw);
  if (activeInHierarchy()) {
    // Set before the call, so that switching the object off and on inside Awake does not run Awake
    // twice.
    raw->awoken_ = true;
    Guarded("Awake", raw, [&] { raw->Awake(); });
    // Tested after Awake, which may have disabled or destroyed the component. On an inactive
    // object both hooks wait for PropagateActive.
    if (raw->enabled_ && !raw->destroyed_) Guarded("OnEnable", raw, [&] { raw->OnEnable(); });
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy_;
  // Below an inactive parent only activeSelf_ changes, and no hook runs.
  if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool becameActive) {
  // Starts at 1 to pass over the transform.
  for (size_t i = 1; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (becameActive) {
      if (!c->awoken_) {
        c->awoken_ = true;
        Guarded("Awake", c, [&] { c->Awake(); });
      }
      if (c->enabled_) Guarded("OnEnable", c, [&] { c->OnEnable(); });
    } else if (c->awoken_ && c->enabled_) {
      // A component that is disabled or never awoke has no OnEnable to balance.
      Guarded("OnDisable", c, [&] { c->OnDisable(); });
    }
  }
  // Index loop: a hook may reparent or add children.
  // A child that is inactive itself stays inactive in the hierarchy either way.
  for (size_t i = 0; i < transform_->children_.size(); ++i)
    if (transform_->children_[i]->activeSelf_) transform_->children_[i]->PropagateActive(becameActive);
}

void GameObject::Destroy(GameObject* obj) {
  if (!obj || obj->destroying_) return;
  // Keeps a second Destroy from queuing the object twice.
  obj->destroying_ = true;
  World::Get().pendingDestroy_.push_back(obj);
}

void GameObject::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  World::Get().DestroyNow(obj);
}

void GameObject::Destroy(Component* c) {
  // The transform can't be removed alone, as the object uses it throughout its life.
  if (!c || c->destroyed_ || c == c->transform()) return;
  World::Get().pendingComponentDestroy_.push_back(c);
}

static GameObject* FindByName(GameObject* obj, std::string_view name) {
  // An inactive object hides its whole subtree from the search, which goes depth first with
  // parents before children.
  if (!obj->activeSelf()) return nullptr;
  if (obj->name() == name) return obj;
  for (int i = 0; i < obj->transform()->childCount(); ++i)
    if (auto f = FindByName(obj->transform()->GetChild(i)->gameObject(), name)) return f;
  return nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  auto& roots = World::Get().roots();
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // "UI/Panel/Ok" looks for "Panel/Ok" under each root named "UI", until one gives an object
    // that is active in the hierarchy.
    std::string_view first = nameOrPath.substr(0, slash);
    for (auto& r : roots)
      if (r->name() == first)
        if (Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1)))
          if (t->gameObject()->activeInHierarchy()) return t->gameObject();
    return nullptr;
  }
  for (auto& r : roots)
    if (auto f = FindByName(r.get(), nameOrPath)) return f;
  return nullptr;
}

}  // namespace tt
