#pragma once
// The scene tree: game objects with a transform and components, parented into a
// hierarchy. Roots belong to the World; a child belongs to its parent. Destruction
// is deferred to the end of the frame; references across frames use Ref<T>.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace tt {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  ~Component() override;
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Hooks the engine calls; all optional.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  int32_t updateSlot_ = -1;
};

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
};

class GameObject : public Object {
 public:
  // New objects start at the World's root; use Transform::SetParent to move them.
  static GameObject* Create(std::string name = "GameObject");
  template <class TTransform>
  static GameObject* CreateWith(std::string name) {
    return CreateWithTransform(std::move(name), std::make_unique<TTransform>());
  }
  static GameObject* CreateWithTransform(std::string name, std::unique_ptr<Transform> t);
  // Deferred to the end of the frame (children go with it).
  static void Destroy(GameObject* obj);
  static void DestroyImmediate(GameObject* obj);
  static void Destroy(Component* c);
  // First active object with that name, or a "/" path from a root.
  static GameObject* Find(std::string_view nameOrPath);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  Transform* transform() const { return transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  int layer() const { return layer_; }
  void setLayer(int l);
  // Bumped by every layer change of any object: systems that keep layers (the
  // physics' collision filters) look again only when it moved.
  static uint64_t LayerVersion();
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  bool isDestroying() const { return destroying_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (auto p = GetComponent<T>()) return p;
    return AddComponent<T>();
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  size_t componentCount() const { return components_.size(); }
  Component* componentAt(size_t i) const { return components_[i].get(); }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name, std::unique_ptr<Transform> t);
  void Attach(std::unique_ptr<Component> c);
  void PropagateActive(bool becameActive);
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto p = GetComponent<T>()) return p;
  for (int i = 0; i < transform_->childCount(); ++i)
    if (auto p = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  GetComponents<T>(out);
  for (int i = 0; i < transform_->childCount(); ++i)
    transform_->GetChild(i)->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

// Owns the root objects and drives component hooks in attach order.
class World {
 public:
  static World& Get();
  // Destroys every object now (teardown and tests).
  static void Shutdown();

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  void DontDestroyOnLoad(GameObject* obj);
  bool IsKeptAcrossLoads(const GameObject* obj) const;
  // Single-mode scene switch: every root not kept across loads is destroyed now.
  void UnloadSceneObjects();
  const std::string& activeSceneName() const { return sceneName_; }
  void setActiveSceneName(std::string n) { sceneName_ = std::move(n); }

  // Main-loop entry points.
  void RunFixedUpdate();
  void RunUpdate();
  void FlushDestroyed();
  void BroadcastPause(bool paused);
  void BroadcastQuit();
  // Calls `fn` for every live component in attach order.
  void ForEachComponent(const std::function<void(Component*)>& fn);

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  World() = default;
  void AddRoot(std::unique_ptr<GameObject> obj);
  std::unique_ptr<GameObject> TakeRoot(GameObject* obj);
  void Register(Component* c);
  void Unregister(Component* c);
  void DestroyNow(GameObject* obj);

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> kept_;
  std::vector<Component*> updateOrder_;  // attach order; nulls are compacted away
  bool orderHasHoles_ = false;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::string sceneName_;
};

}  // namespace tt
