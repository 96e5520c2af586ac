#pragma once
// A behaviour attached to a game object: enabled or not, with the hooks the engine
// calls in attach order (see World).
#include <cstdint>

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

  // Hooks the engine calls; all optional. Most components have no Update or
  // FixedUpdate: the first call of the empty one here marks the component, and the
  // world calls it no more (so an override never calls these).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { noUpdate_ = true; }
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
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
  bool noUpdate_ = false;
  bool noFixedUpdate_ = false;
  int32_t updateSlot_ = -1;
};

}  // namespace tt
