#pragma once
// The roots of the scene tree, the objects kept across scene loads, and the
// component hooks the main loop runs; destruction is deferred to the frame's end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace tt {

// Owns the root objects and drives component hooks in attach order.
class World {
 public:
  static World& Get();
  // Destroys every object now (teardown and tests).
  static void Shutdown();

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // Room for `extra` roots more than there are, so that making them allocates nothing.
  void ReserveRoots(size_t extra) { roots_.reserve(roots_.size() + extra); }
  // Room for this many objects and components destroyed in one frame.
  void ReserveDestroys(size_t count) {
    pendingDestroy_.reserve(count);
    pendingComponentDestroy_.reserve(count);
  }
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
