/*
 * Stores local poses and derives world poses from them on demand, caching matrix, rotation and
 * scale under separate bits. A read fills the parent's cache before its own, and a change clears
 * the caches of the whole subtree through NotifyChanged. World space writes are first turned into
 * local ones. SetParent also hands the object from one owner to the other and runs the activation
 * hooks if its active state changed.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace tt {

namespace {
uint64_t g_transformVersion = 0;
}  // namespace

uint64_t Transform::GlobalVersion() { return g_transformVersion; }

Transform::~Transform() = default;

void Transform::NotifyChanged() {
  // Dropped first, so an OnLocalChanged override that reads the world pose gets the new one.
  DropWorldCache();
  ++version_;
  ++g_transformVersion;
  OnLocalChanged();
}

void Transform::DropWorldCache() {
  // Makes repeated writes cheap: a second write with no read in between stops here and visits no
  // child.
  if (!cached_) return;
  cached_ = 0;
  for (GameObject* c : children_) c->transform()->DropWorldCache();
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  NotifyChanged();
}
void Transform::setLocalRotation(Quaternion q) {
  // Keeps the stored rotation at unit length, however many products Rotate adds to it.
  localRotation_ = q.Normalized();
  NotifyChanged();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  NotifyChanged();
}
void Transform::setLocalPositionAndRotation(Vector3 p, Quaternion q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  NotifyChanged();
}

Matrix4 Transform::localToWorldMatrix() const {
  if (!(cached_ & kMatrixCached)) {
    Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    // The parent's call fills the parent's bit before ours is set. DropWorldCache relies on that
    // order: a filled child under an empty parent would be missed and stay stale.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    cached_ |= kMatrixCached;
  }
  return world_;
}

// Needs only the parent's matrix, so reading the position of a moved leaf does not rebuild its
// own.
Vector3 Transform::position() const { return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const {
  // Has its own bit, so reading only rotations builds no matrices up the chain.
  if (!(cached_ & kRotationCached)) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    cached_ |= kRotationCached;
  }
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  if (!(cached_ & kScaleCached)) {
    worldScale_ = parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
    cached_ |= kScaleCached;
  }
  return worldScale_;
}

// Goes through the parent's inverse matrix, so the parent's scale counts: world x 6 under an
// unrotated parent at x 2 with scale 2 is stored as local x 2.
void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::setRotation(Quaternion q) { setLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

void Transform::Rotate(Vector3 e) { setLocalRotation(localRotation_ * Quaternion::Euler(e)); }

void Transform::LookAt(Vector3 target, Vector3 up) {
  Vector3 d = target - position();
  if (d.SqrMagnitude() < Mathf::Epsilon) return;
  setRotation(Quaternion::LookRotation(d, up));
}

void Transform::setSteppedLocalPose(Vector3 p, Quaternion q) {
  const bool continues = stepState_ != 0 && stepVersion_ == version_;
  if (continues) {
    stepPrevPosition_ = localPosition_;
    stepPrevRotation_ = localRotation_;
  }
  setLocalPositionAndRotation(p, q);
  // The first write after a break gives 1, with no earlier pose to blend from; the second in a row
  // gives 2, which hasSteppedPoses() asks for.
  stepState_ = continues ? 2 : 1;
  stepVersion_ = version_;
}

// version_ stays as it is, so the cached world pose remains valid and nobody is told of a move.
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
  if (!t) return localToWorldMatrix();
  alpha = Mathf::Clamp01(alpha);
  // Locals from here up to the body, then the body in between its steps, then on up.
  Matrix4 below = Matrix4::Identity();
  // Built from the local values, since the cached matrices hold the logic pose and must not take
  // in blended ones.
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

// Looks at direct children only, one name per round, and takes the first match. A missing name
// sets cur to null and ends the loop.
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
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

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
  // Removed before the clamp, so the largest index is the end of the list without this object.
  sib.erase(it);
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, me);
  NotifyChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Covers newParent being this transform as well; a cycle would leave the recursive pose reads
  // without an end.
  if (newParent && newParent->IsChildOf(this)) {
    Logger::Error("SetParent: cannot parent " + gameObject()->name() + " under its own descendant");
    return;
  }
  GameObject* me = gameObject();
  bool wasActive = me->activeInHierarchy();
  // Read while parent_ still points to the old parent. These reads also fill this transform's
  // caches with values that are out of date after the move.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();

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
  // Comes after the new parent_ is in place and before isActive is read for the comparison with
  // wasActive.
  me->RefreshActiveInHierarchy();

  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * wr : wr).Normalized();
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // World scale 6 under a parent scale of 2 gives local 3; under a scale near 0 it stays 6
    // instead of growing without bound.
    auto safeDiv = [](float a, float b) { return std::fabs(b) < Mathf::Epsilon ? a : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  // Clears the caches filled under the old parent, here and below, so it is needed even when the
  // local values were kept.
  NotifyChanged();
  bool isActive = me->activeInHierarchy();
  // Left to the end, since a hook may read the pose or move the object again.
  if (wasActive != isActive) me->PropagateActive(isActive);
}

}  // namespace tt
