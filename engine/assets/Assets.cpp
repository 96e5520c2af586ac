/*
 * Serves templates, files and scenes by key, either at once or through a queue emptied in the
 * Deliver phase. The static Assets calls forward to one AssetSystem: Enqueue stamps a request with
 * the current frame, and Deliver later passes those from earlier frames to Complete, which does
 * the work and runs the callback. Reading and parsing therefore happen inside Deliver, not in the
 * background. Parsed templates and scenes are cached by key and shared, while plain assets are
 * read again on each load.
 */
#include "engine/assets/Assets.h"

#include <algorithm>

#include <filesystem>

#include <map>

#include "engine/app/Engine.h"
#include "engine/assets/Catalogue.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace tt {

namespace {

// Filled by position in the Assets calls below, so the field order matters. `kind` decides which
// callback Complete runs; the others stay empty.
struct Request {
  enum class Kind { Instance, Wake, Asset, Scene } kind;
  std::string key;
  int64_t frame;
  Assets::InstanceDone onInstance;
  Assets::AssetDone onAsset;
  Assets::SceneDone onScene;
  Ref<GameObject> asleep;  // Wake
};

// Data files (atlases, materials) nest a few levels; templates have their own limit.
constexpr int kMaxDataDepth = 32;

// payloadType has to match what payload really holds, since LoadedAsset::As casts on that
// comparison alone. Load puts the key in front of `error`.
bool JsonLoader(LoadedAsset& asset, std::string& error) {
  auto doc = std::make_shared<Json>(ParseJsonNested(asset.bytes, kMaxDataDepth, error));
  if (doc->is_discarded()) return false;
  asset.payload = doc;
  asset.payloadType = typeid(nlohmann::json);
  return true;
}

class AssetSystem : public Singleton<AssetSystem> {
 public:
  AssetSystem() {
    LinkAssetComponents();
    for (const char* ext : {".json", ".spriteatlas", ".mat"}) loaders[ext] = JsonLoader;
    Engine::Get().AddHook(Phase::Deliver, "assets", [] {
      if (AssetSystem::Exists()) AssetSystem::Instance().Deliver();
    });
  }

  void Enqueue(Request r) {
    // Replaces the 0 the callers pass. Deliver wants frame < now, so a request made in frame 10
    // waits for frame 11 even if Deliver has yet to run in frame 10.
    r.frame = Engine::Get().frames();
    pending.push_back(std::move(r));
  }

  void Deliver() {
    if (pending.empty()) return;
    const int64_t now = Engine::Get().frames();
    // The due ones move out, the rest close up in place: both lists keep their room.
    due_.clear();
    // With now = 5 and stamps 4, 4, 5, the first two go to due_, the third moves from index 2 to
    // 0, and the erase cuts the list to one. The kept++ != i test avoids moving an element onto
    // itself.
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      if (pending[i].frame < now)
        due_.push_back(std::move(pending[i]));
      else if (kept++ != i)
        pending[kept - 1] = std::move(pending[i]);
    }
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(kept), pending.end());
    // Callbacks may enqueue more work; it lands in `pending` for a later frame.
    for (auto& r : due_) Complete(r);
    due_.clear();
  }

  // Runs at once, outside the queue. The inactive parent keeps the components asleep until a Wake
  // request moves the object out.
  GameObject* BuildAsleep(const std::string& key) {
    std::string error;
    auto t = Template(key, error);
    GameObject* go = t ? t->Instantiate(SleepingRoot(), error) : nullptr;
    if (!go) Logger::Error("asset instantiate failed: " + error);
    return go;
  }

  // The inactive object sleeping instances wait under, kept across loads.
  Transform* SleepingRoot() {
    // The Ref reads null once the root has been destroyed, and a new one is then made.
    if (GameObject* go = sleeping_.get()) return go->transform();
    GameObject* go = GameObject::Create("Sleeping instances");
    go->SetActive(false);
    World::Get().DontDestroyOnLoad(go);
    sleeping_ = go;
    return go->transform();
  }

  void Complete(Request& r) {
    std::string error;
    switch (r.kind) {
      case Request::Kind::Instance: {
        GameObject* go = nullptr;
        if (auto t = Template(r.key, error)) go = t->Instantiate(error);
        if (!go) Logger::Error("asset instantiate failed: " + error);
        if (r.onInstance) r.onInstance(go);
        break;
      }
      case Request::Kind::Wake: {
        // Out of the sleeping root, to the World's root where a new one is built:
        // its components wake now.
        GameObject* go = r.asleep.get();
        // The Ref is null when the instance was destroyed while waiting; the callback still runs,
        // with null, and nothing is logged.
        if (go) go->transform()->SetParent(nullptr, false);
        if (r.onInstance) r.onInstance(go);
        break;
      }
      case Request::Kind::Asset: {
        auto a = Load(r.key, error);
        if (!a) Logger::Error("asset load failed: " + error);
        if (r.onAsset) r.onAsset(std::move(a));
        break;
      }
      case Request::Kind::Scene: {
        // Parsed before anything is unloaded, so a bad file leaves the world as it was. After that
        // the old objects go and the active name changes even if a root then refuses to build;
        // onScene gets an empty name in that case.
        auto scene = Scene(r.key, error);
        std::string name;
        if (scene) {
          World::Get().UnloadSceneObjects();
          std::vector<GameObject*> roots;
          if (scene->Instantiate(roots, error)) name = AssetCatalogue::BaseName(r.key);
          World::Get().setActiveSceneName(AssetCatalogue::BaseName(r.key));
        }
        if (name.empty()) Logger::Error("scene load failed: " + error);
        if (r.onScene) r.onScene(name);
        break;
      }
    }
  }

  // Only successes are cached, so a failed key is read and parsed again on the next call.
  std::shared_ptr<const ObjectTemplate> Template(const std::string& key, std::string& error) {
    if (auto it = templates.find(key); it != templates.end()) return it->second;
    auto text = AssetCatalogue::Read(key, error);
    if (!text) return nullptr;
    auto t = ObjectTemplate::Parse(*text, key, error);
    if (t) templates[key] = t;
    return t;
  }

  std::shared_ptr<const SceneFile> Scene(const std::string& key, std::string& error) {
    if (auto it = scenes.find(key); it != scenes.end()) return it->second;
    auto text = AssetCatalogue::Read(key, error);
    if (!text) return nullptr;
    auto s = SceneFile::Parse(*text, key, error);
    if (s) scenes[key] = s;
    return s;
  }

  std::shared_ptr<const LoadedAsset> Load(const std::string& key, std::string& error) {
    auto bytes = AssetCatalogue::Read(key, error);
    if (!bytes) return nullptr;
    auto a = std::make_shared<LoadedAsset>();
    a->key = key;
    a->bytes = std::move(*bytes);
    // An extension with no loader is not an error: the asset comes back with its bytes and an
    // empty payload.
    if (auto it = loaders.find(AssetCatalogue::Extension(key)); it != loaders.end()) {
      std::string why;
      if (!it->second(*a, why)) {
        error = key + ": " + why;
        return nullptr;
      }
    }
    return a;
  }

  std::vector<Request> pending;
  std::vector<Request> due_;
  Ref<GameObject> sleeping_;
  std::map<std::string, AssetLoader> loaders;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates;
  std::map<std::string, std::shared_ptr<const SceneFile>> scenes;
};

}  // namespace

// The constructor has already put in the built-in loaders, so registering ".mat" replaces
// JsonLoader. The lookup happens when a load runs, so a request already queued uses the new loader
// too.
void Assets::RegisterLoader(const std::string& extension, AssetLoader loader) {
  AssetSystem::Instance().loaders[extension] = std::move(loader);
}

void Assets::InstantiateAsync(const std::string& key, InstanceDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Instance, key, 0, std::move(done), {}, {}, {}});
}

void Assets::LoadAsync(const std::string& key, AssetDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Asset, key, 0, {}, std::move(done), {}, {}});
}

void Assets::LoadSceneAsync(const std::string& key, SceneDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Scene, key, 0, {}, {}, std::move(done), {}});
}

std::shared_ptr<const ObjectTemplate> Assets::GetTemplate(const std::string& key, std::string& error) {
  return AssetSystem::Instance().Template(key, error);
}

std::shared_ptr<const SceneFile> Assets::GetScene(const std::string& key, std::string& error) {
  return AssetSystem::Instance().Scene(key, error);
}

std::shared_ptr<const LoadedAsset> Assets::LoadNow(const std::string& key, std::string& error) {
  return AssetSystem::Instance().Load(key, error);
}

int Assets::ParseTemplates(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root = Files::AssetRoot();
  std::vector<std::string> keys;
  std::error_code ec;
  // A missing folder sets `ec`, so the loop is skipped and the result is 0. generic_string gives
  // the forward slashes KeyToPath insists on: Prefabs/Balls/Red.prefab becomes
  // Assets/AAAssets/Prefabs/Balls/Red.prefab.
  for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == AssetExt::Template)
      keys.push_back(AssetCatalogue::PathToKey(fs::relative(it->path(), root, ec).generic_string()));
  // Directory order is unspecified; sorting makes the parse and log order repeatable.
  std::sort(keys.begin(), keys.end());
  AssetSystem& assets = AssetSystem::Instance();
  int parsed = 0;
  for (const std::string& key : keys) {
    if (assets.templates.count(key)) continue;
    std::string error;
    if (assets.Template(key, error))
      ++parsed;
    else
      Logger::Error("template parse failed: " + error);
  }
  return parsed;
}

GameObject* Assets::InstantiateAsleep(const std::string& key) { return AssetSystem::Instance().BuildAsleep(key); }

void Assets::WakeAsync(GameObject* asleep, InstanceDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Wake, {}, 0, std::move(done), {}, {}, asleep});
}

// Requests being completed have already left `pending`, so a callback does not find its own
// request counted.
size_t Assets::PendingCount() { return AssetSystem::Exists() ? AssetSystem::Instance().pending.size() : 0; }

}  // namespace tt
