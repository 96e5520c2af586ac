#pragma once
// Where a game object is: its local pose under a parent, the world pose derived
// from it, the children, and the poses of the last two physics steps for drawing.
// The world pose is cached: computed on first read after a change of this
// transform or an ancestor, from the parent's cached pose, so a read costs one
// product instead of the whole parent chain (and gives the same numbers).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace tt {

class Transform : public Component {
 public:
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void setLocalPosition(Vector3 p);
  void setLocalRotation(Quaternion q);
  void setLocalScale(Vector3 s);
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }
  void setLocalPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void setPosition(Vector3 p);
  void setRotation(Quaternion q);
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }

  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  void Translate(Vector3 d) { setPosition(position() + d); }
  void Rotate(Vector3 eulerDegrees);  // about local axes
  void LookAt(Vector3 target, Vector3 up = Vector3::up());

  Transform* parent() const { return parent_; }
  // Keeps the world pose when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Room for `count` children in all, so that parenting them allocates nothing.
  void ReserveChildren(int count) { children_.reserve(static_cast<size_t>(count)); }
  Transform* GetChild(int i) const;
  // A direct child by name, or a "/" path of names below this transform.
  Transform* Find(std::string_view path) const;
  Transform* root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform* other) const;
  // Bumped on every change to this transform; tweens and physics use it to notice
  // moves made by others.
  uint32_t version() const { return version_; }
  // Bumped on any transform change anywhere: lets a system skip a pass when
  // nothing moved.
  static uint64_t GlobalVersion();

  // Poses between fixed steps, for drawing only: logic reads the stepped pose above.
  // The physics writes the bodies it simulates with setSteppedLocalPose. When the
  // previous step wrote this transform too and nothing has moved it since (same
  // version), the pose it replaces is kept as the previous step's, and drawing can
  // place the transform in between. Any other change drops the history.
  void setSteppedLocalPose(Vector3 p, Quaternion q);
  // A simulated body the step left where it was: the two poses become one.
  void holdSteppedPose();
  // Asleep, kinematic or out of the simulation: nothing to draw in between.
  void clearSteppedPose() { stepState_ = 0; }
  bool hasSteppedPoses() const { return stepState_ == 2 && stepVersion_ == version_; }
  Vector3 previousStepLocalPosition() const { return stepPrevPosition_; }
  Quaternion previousStepLocalRotation() const { return stepPrevRotation_; }
  // localToWorldMatrix() with this transform and each ancestor that hasSteppedPoses()
  // placed `alpha` (0..1) of the way from its previous step's pose to its current
  // one, so children ride along with the body. Exactly localToWorldMatrix() when
  // none has.
  Matrix4 InterpolatedLocalToWorldMatrix(float alpha) const;

 protected:
  virtual void OnLocalChanged() {}

 private:
  friend class GameObject;
  friend class World;
  void NotifyChanged();
  // Drops the cached world pose here and below. A transform with nothing cached
  // has nothing cached below it (a pose is cached only after its parent's), so
  // the walk stops there.
  void DropWorldCache();
  enum : uint8_t { kMatrixCached = 1, kRotationCached = 2, kScaleCached = 4 };
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<GameObject*> children_;  // owned by this transform's game object
  uint32_t version_ = 0;
  uint32_t stepVersion_ = 0;  // version_ right after the last stepped write
  uint8_t stepState_ = 0;     // stepped writes in a row, up to 2
  Vector3 stepPrevPosition_{};
  Quaternion stepPrevRotation_{};
  mutable uint8_t cached_ = 0;  // k*Cached bits
  mutable Matrix4 world_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_;
};

}  // namespace tt
