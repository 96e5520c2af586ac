/*
 * Runs the life of a tree of game objects: ownership, poses, activation, frame hooks and
 * destruction. The World owns the roots through unique_ptr, while a parent transform lists its
 * children as raw pointers that ~GameObject deletes. Attached components take a slot in
 * updateOrder_, which the update passes walk; a destroyed one leaves a null there until
 * FlushDestroyed compacts the list. Destroy only queues, and FlushDestroyed later runs the hooks
 * and frees the memory.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace tt {

namespace {
uint64_t g_transformVersion = 0;

// Turns an exception from a hook into a log line, so the loops that call it go on to the next
// component. The handlers read the object's name after the hook has thrown, so c must still exist
// then.
template <class Fn>
void Guarded(const char* hook, Component* c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Logger::Error(std::string(hook) + " of " + (c->gameObject() ? c->gameObject()->name() : "?") + ": " + e.what());
  } catch (...) {
    Logger::Error(std::string(hook) + " of " + (c->gameObject() ? c->gameObject()->name() : "?") + ": unknown exception");
  }
}
}  // namespace

// ---------------------------------------------------------------- Component

Component::~Component() { World::Get().Unregister(this); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy(); }

// Hooks run only on a real change, in an active object, after Awake. Otherwise just the flag is
// stored, and PropagateActive reads it when the object next becomes active.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
  if (on)
    Guarded("OnEnable", this, [&] { OnEnable(); });
  else
    Guarded("OnDisable", this, [&] { OnDisable(); });
}

// ---------------------------------------------------------------- Transform

uint64_t Transform::GlobalVersion() { return g_transformVersion; }

namespace {
uint64_t g_layerVersion = 0;
}  // namespace

void GameObject::setLayer(int l) {
  // Setting the same layer again is not counted, so a reader that remembers LayerVersion() redoes
  // its work only after a real change.
  if (l == layer_) return;
  layer_ = l;
  ++g_layerVersion;
}

uint64_t GameObject::LayerVersion() { return g_layerVersion; }

Transform::~Transform() = default;

// The setters, SetParent and SetSiblingIndex end here. Both counters rise before OnLocalChanged,
// so an override already sees the new version.
void Transform::NotifyChanged() {
  ++version_;
  ++g_transformVersion;
  OnLocalChanged();
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  NotifyChanged();
}
void Transform::setLocalRotation(Quaternion q) {
  // Normalizing on each write keeps rounding errors from piling up when Rotate multiplies onto the
  // stored value again and again.
  localRotation_ = q.Normalized();
  NotifyChanged();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  NotifyChanged();
}
// Both values go in under one notification, so version_ rises by one instead of two.
void Transform::setLocalPositionAndRotation(Vector3 p, Quaternion q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  NotifyChanged();
}

// Multiplies the local matrices from the root down to here on each call, so the cost grows with
// the depth.
Matrix4 Transform::localToWorldMatrix() const {
  Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// A transform's own rotation and scale do not move its origin, so the parent's matrix is enough.
Vector3 Transform::position() const { return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies scales axis by axis and ignores the rotations between levels: (2,1,1) over (3,1,1)
// gives (6,1,1).
Vector3 Transform::lossyScale() const { return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_; }

void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

// Solves parent * local = q for local, which puts the inverse on the left.
void Transform::setRotation(Quaternion q) { setLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

void Transform::Rotate(Vector3 e) { setLocalRotation(localRotation_ * Quaternion::Euler(e)); }

void Transform::LookAt(Vector3 target, Vector3 up) {
  Vector3 d = target - position();
  // A target at the transform's own position gives no direction, so the rotation stays as it is.
  if (d.SqrMagnitude() < Mathf::Epsilon) return;
  setRotation(Quaternion::LookRotation(d, up));
}

void Transform::setSteppedLocalPose(Vector3 p, Quaternion q) {
  // Has to be worked out before the write below, which raises version_ and would make the test
  // fail each time.
  const bool continues = stepState_ != 0 && stepVersion_ == version_;
  if (continues) {
    stepPrevPosition_ = localPosition_;
    stepPrevRotation_ = localRotation_;
  }
  setLocalPositionAndRotation(p, q);
  stepState_ = continues ? 2 : 1;
  // Taken after the write. If the write moves version_ from 7 to 8, 8 is stored, and the next step
  // continues the history only if version_ is still 8.
  stepVersion_ = version_;
}

// Makes the previous pose equal to the current one without raising version_, so users of the
// version see no move.
void Transform::holdSteppedPose() {
  if (stepState_ != 0 && stepVersion_ == version_) {
    stepPrevPosition_ = localPosition_;
    stepPrevRotation_ = localRotation_;
    stepState_ = 2;
  } else {
    // Moved by code and left there by the step: that pose starts a new history.
    stepState_ = 1;
    stepVersion_ = version_;
  }
}

Matrix4 Transform::InterpolatedLocalToWorldMatrix(float alpha) const {
  const Transform* t = this;
  while (t && !t->hasSteppedPoses()) t = t->parent_;
  // Without a blended body on the way up, the plain matrix gives exactly the logic pose, free of
  // differences from rounding.
  if (!t) return localToWorldMatrix();
  alpha = Mathf::Clamp01(alpha);
  // Locals from here up to the body, then the body in between its steps, then on up.
  Matrix4 below = Matrix4::Identity();
  // Going upwards, each parent is multiplied on from the left, which ends as root * ... * this. A
  // body at x 0 in the previous step and x 4 now is placed at x 1 for alpha 0.25. Scale has no
  // history, so the current one is used.
  for (const Transform* n = this; n; n = n->parent_) {
    if (n->hasSteppedPoses()) {
      below = Matrix4::TRS(Vector3::LerpUnclamped(n->stepPrevPosition_, n->localPosition_, alpha),
                           Quaternion::Slerp(n->stepPrevRotation_, n->localRotation_, alpha), n->localScale_) *
              below;
    } else {
      below = Matrix4::TRS(n->localPosition_, n->localRotation_, n->localScale_) * below;
    }
  }
  return below;
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[i]->transform();
}

// Takes one name per round: "a/b" picks child "a", then looks for "b" below it. The first child
// with a matching name wins, and a later one of the same name is not tried if the rest of the path
// fails.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* c : cur->children_)
      if (c->name() == seg) {
        next = c->transform();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path leaves cur at this, which counts as not found.
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A root reports its place in the World's list, and 0 if it is not in that list.
int Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto& roots = World::Get().roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), gameObject()) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), gameObject());
  if (it == sib.end()) return;
  GameObject* me = *it;
  sib.erase(it);
  // Clamped after the erase, so index counts places among the other siblings. In A, B, C, moving A
  // to 5 leaves two others, clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, me);
  NotifyChanged();
}

// childCount() still counts this object, so it is one too high after the erase; the clamp in
// SetSiblingIndex brings it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf also counts the transform itself, so parenting to itself is refused too. A cycle
  // would make the loops that walk up parent_ run forever.
  if (newParent && newParent->IsChildOf(this)) {
    Logger::Error("SetParent: cannot parent " + gameObject()->name() + " under its own descendant");
    return;
  }
  GameObject* me = gameObject();
  bool wasActive = me->activeInHierarchy();
  // The world pose comes from the parent chain, so it has to be read before parent_ changes.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

  // Holds the object between its two owners: a parent's list gives up a raw pointer, the World's
  // list a unique_ptr.
  std::unique_ptr<GameObject> owned;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), me), sib.end());
    owned.reset(me);
  } else {
    owned = World::Get().TakeRoot(me);
  }
  parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(owned.release());
  else
    World::Get().AddRoot(std::move(owned));

  // Works out local values that give the old world pose under the new parent. World x 5 under an
  // unrotated, unscaled parent at x 2 becomes local x 3.
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * wr : wr).Normalized();
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // A parent scale near zero cannot be divided out, so the world value is then used as the local
    // one.
    auto safeDiv = [](float a, float b) { return std::fabs(b) < Mathf::Epsilon ? a : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  NotifyChanged();
  bool isActive = me->activeInHierarchy();
  // Hooks come last because they may read or change the tree, so links and pose must be final by
  // now.
  if (wasActive != isActive) me->PropagateActive(isActive);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name, std::unique_ptr<Transform> t) : name_(std::move(name)) {
  // Attach is not used for the transform, so its back pointer and awoken_ are set here. It takes
  // index 0 in components_, which is why the hook loops start at 1.
  transform_ = t.get();
  t->gameObject_ = this;
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, newest first, then our components (newest first).
  while (!transform_->children_.empty()) {
    // Unlinked before the delete, so the list does not hold a pointer to a child that is being
    // destroyed.
    GameObject* c = transform_->children_.back();
    transform_->children_.pop_back();
    delete c;
  }
  while (components_.size() > 1) components_.pop_back();
  // Only the transform is left here. It goes last so that the destructors of the other components
  // can still reach it.
  components_.clear();
}

GameObject* GameObject::Create(std::string name) { return CreateWithTransform(std::move(name), std::make_unique<Transform>()); }

// A new object starts as a root owned by the World; the returned pointer is only borrowed.
GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> t) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), std::move(t)));
  GameObject* raw = obj.get();
  World::Get().AddRoot(std::move(obj));
  return raw;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

// The back pointer is set before registering and before any hook, since Awake may ask for the game
// object. In an inactive object Awake waits for PropagateActive; Start is left to RunUpdate.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  World::Get().Register(raw);
  if (activeInHierarchy()) {
    raw->awoken_ = true;
    Guarded("Awake", raw, [&] { raw->Awake(); });
    // The flags are read after Awake, which may have disabled the component.
    if (raw->enabled_ && !raw->destroyed_) Guarded("OnEnable", raw, [&] { raw->OnEnable(); });
  }
}

// Under an inactive parent only the flag changes: was and now are both false, so no hook runs.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  if (was != now) PropagateActive(now);
}

// An object's own components are told before its children. Awake runs once, at the first
// activation and ahead of OnEnable; a component that never woke gets no OnDisable.
void GameObject::PropagateActive(bool becameActive) {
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
      Guarded("OnDisable", c, [&] { c->OnDisable(); });
    }
  }
  // Index loop: a hook may reparent or add children.
  // A child that is inactive itself stays inactive in the hierarchy either way.
  for (size_t i = 0; i < transform_->children_.size(); ++i)
    if (transform_->children_[i]->activeSelf_) transform_->children_[i]->PropagateActive(becameActive);
}

// Only queues the object, which stays usable until FlushDestroyed. destroying_ keeps it from being
// queued twice.
void GameObject::Destroy(GameObject* obj) {
  if (!obj || obj->destroying_) return;
  obj->destroying_ = true;
  World::Get().pendingDestroy_.push_back(obj);
}

// Hooks and delete both run inside this call, so obj must not be used after it returns.
void GameObject::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  World::Get().DestroyNow(obj);
}

void GameObject::Destroy(Component* c) {
  // The transform cannot be removed by itself, since the object's tree links live in it.
  if (!c || c->destroyed_ || c == c->transform()) return;
  World::Get().pendingComponentDestroy_.push_back(c);
}

// Searches depth first, an object before its children. An inactive object hides its whole subtree.
static GameObject* FindByName(GameObject* obj, std::string_view name) {
  if (!obj->activeSelf()) return nullptr;
  if (obj->name() == name) return obj;
  for (int i = 0; i < obj->transform()->childCount(); ++i)
    if (auto f = FindByName(obj->transform()->GetChild(i)->gameObject(), name)) return f;
  return nullptr;
}

// With a slash, the first name must be that of a root, and roots sharing it are tried in turn
// until the rest of the path leads to an active object. Without one, each root's active tree is
// searched.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  auto& roots = World::Get().roots();
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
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

// ---------------------------------------------------------------- World

namespace {
World* g_world = nullptr;
}

// Built on first use, and the reset callback is registered along with each World made.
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
    // Taken out of the list before it is destroyed, so code running in destructors does not meet
    // it in roots_. OnDisable and OnDestroy are not called on this path.
    std::unique_ptr<GameObject> r = std::move(w->roots_.back());
    w->roots_.pop_back();
    r.reset();
  }
  // Cleared only after the roots are gone: ~Component calls World::Get(), which would build a
  // second World if this were already null.
  g_world = nullptr;
  delete w;
}

void World::AddRoot(std::unique_ptr<GameObject> obj) { roots_.push_back(std::move(obj)); }

std::unique_ptr<GameObject> World::TakeRoot(GameObject* obj) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == obj) {
      auto owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  return nullptr;
}

// Stores the root, so the whole tree around obj is kept. Objects parented under that root later
// are kept too, because the check looks up the root anew.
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
  // Collected first because DestroyNow erases from roots_, which would break a loop running over
  // it.
  std::vector<GameObject*> doomed;
  for (auto& r : roots_)
    if (!IsKeptAcrossLoads(r.get())) doomed.push_back(r.get());
  for (GameObject* g : doomed) DestroyNow(g);
}

void World::Register(Component* c) {
  if (dynamic_cast<Transform*>(c)) return;
  // Remembering the slot lets Unregister find the entry without a search. Transforms take no slot
  // and so get no update calls.
  c->updateSlot_ = static_cast<int32_t>(updateOrder_.size());
  updateOrder_.push_back(c);
}

void World::Unregister(Component* c) {
  if (c->updateSlot_ >= 0 && c->updateSlot_ < static_cast<int32_t>(updateOrder_.size()) && updateOrder_[c->updateSlot_] == c) {
    // Nulled rather than erased, so the indexes of an update pass that is under way stay right.
    updateOrder_[c->updateSlot_] = nullptr;
    orderHasHoles_ = true;
  }
  c->updateSlot_ = -1;
}

// Runs the hooks of the children before those of the object, and frees nothing, so each hook still
// finds the tree linked.
static void CallOnDestroy(GameObject* obj) {
  for (int i = 0; i < obj->transform()->childCount(); ++i) CallOnDestroy(obj->transform()->GetChild(i)->gameObject());
  for (size_t i = 1; i < obj->componentCount(); ++i) {
    Component* c = obj->componentAt(i);
    if (c->enabled() && obj->activeInHierarchy()) Guarded("OnDisable", c, [&] { c->OnDisable(); });
    Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
  }
}

// The order matters: hooks while the object is whole, then the unlinking, then the delete.
// Otherwise the parent's list or kept_ would hold a freed pointer.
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
  // Components added during the pass lie past n and wait for the next one. FlushDestroyed must not
  // run inside a pass, since it can shrink the list below n.
  size_t n = updateOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateOrder_[i];
    // Start is called only from RunUpdate, so a new component gets no FixedUpdate before its first
    // update pass.
    if (c && c->started_ && c->isActiveAndEnabled()) Guarded("FixedUpdate", c, [&] { c->FixedUpdate(); });
  }
}

void World::RunUpdate() {
  size_t n = updateOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateOrder_[i];
    if (!c || !c->isActiveAndEnabled()) continue;
    if (!c->started_) {
      // Set before the call, so a Start that throws is not repeated every frame.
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
    // Set before the hooks, so a Destroy of this component made from inside them is ignored.
    c->destroyed_ = true;
    if (c->enabled_ && g->activeInHierarchy() && c->awoken_) Guarded("OnDisable", c, [&] { c->OnDisable(); });
    Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
    for (auto it = g->components_.begin(); it != g->components_.end(); ++it)
      if (it->get() == c) {
        // Erasing the unique_ptr runs ~Component, whose Unregister leaves the null that is removed
        // below.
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
    // Slots must match the new places: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1.
    for (size_t i = 0; i < updateOrder_.size(); ++i) updateOrder_[i]->updateSlot_ = static_cast<int32_t>(i);
    orderHasHoles_ = false;
  }
}

// Applies no filter, so disabled and inactive components also get the pause and quit broadcasts.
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
