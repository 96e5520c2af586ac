#pragma once
// A node of the scene tree: a name, a layer and tag, a transform and components.
// Roots belong to the World; a child belongs to its parent's transform.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Transform.h"

namespace tt {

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
  bool activeInHierarchy() const { return activeInHierarchy_; }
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
  // Sets activeInHierarchy_ from activeSelf_ and the parent's, here and below.
  void RefreshActiveInHierarchy();
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // kept by SetActive and SetParent: read every frame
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

}  // namespace tt
