#pragma once
// Asynchronous access to the catalogue: template instances, shared loaded files and
// scene loads. Requests complete in the Deliver phase of a later frame, never in the
// call that made them and never in the same frame; failures are logged with the key
// and the callback receives null (or an empty scene name).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/scene/Scene.h"

namespace tt {

// A loaded file: its bytes plus whatever the loader of its extension made of them.
struct LoadedAsset {
  std::string key;
  std::string bytes;
  std::shared_ptr<void> payload;
  std::type_index payloadType = typeid(void);

  template <class T>
  const T* As() const {
    return payloadType == typeid(T) ? static_cast<const T*>(payload.get()) : nullptr;
  }
};

// Turns a file's bytes into a typed payload (atlas, material, clip...). Returns
// false with `error` set when the bytes are not a valid asset of that kind.
using AssetLoader = std::function<bool(LoadedAsset& asset, std::string& error)>;

class Assets {
 public:
  using InstanceDone = std::function<void(GameObject* instance)>;
  using AssetDone = std::function<void(std::shared_ptr<const LoadedAsset> asset)>;
  using SceneDone = std::function<void(const std::string& sceneName)>;

  // One loader per extension (".spriteatlas", ".wav", ...); a later one replaces it.
  static void RegisterLoader(const std::string& extension, AssetLoader loader);

  // New instance of the template at `key`, at the World's root.
  static void InstantiateAsync(const std::string& key, InstanceDone done);
  // The file at `key`, read and run through its extension's loader.
  static void LoadAsync(const std::string& key, AssetDone done);
  // Single mode: objects not kept across loads go, the scene's roots come in, and
  // the active scene takes the file's base name ("Scene_12"). A scene file that
  // fails to parse leaves the current scene alone.
  static void LoadSceneAsync(const std::string& key, SceneDone done);

  // The parsed template behind `key` (parsed once per key, then shared).
  static std::shared_ptr<const ObjectTemplate> GetTemplate(const std::string& key, std::string& error);
  static std::shared_ptr<const SceneFile> GetScene(const std::string& key, std::string& error);
  // Parses every template under the asset folder `folder` ("Prefabs/Balls") that
  // is not parsed yet, so a first use later reads no file and parses nothing.
  // Returns how many it parsed; a template that fails is logged and skipped.
  static int ParseTemplates(const std::string& folder);
  // Synchronous load, for tools and the content checker.
  static std::shared_ptr<const LoadedAsset> LoadNow(const std::string& key, std::string& error);

  // For instances readied ahead of need (a loading screen's work): builds one now,
  // asleep (no component woken, nothing drawn or stepped) under a root kept across
  // scene loads; null (and an error line) when the template fails.
  static GameObject* InstantiateAsleep(const std::string& key);
  // Hands a sleeping instance out as InstantiateAsync hands out a new one: in the
  // Deliver phase of the next frame, in turn with the other requests, at the
  // World's root, its components woken then. Null to `done` when it was destroyed.
  static void WakeAsync(GameObject* asleep, InstanceDone done);

  static size_t PendingCount();
};

}  // namespace tt
