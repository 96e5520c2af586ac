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

struct Request {
  enum class Kind { Instance, Asset, Scene } kind;
  std::string key;
  int64_t frame;
  Assets::InstanceDone onInstance;
  Assets::AssetDone onAsset;
  Assets::SceneDone onScene;
};

// Data files (atlases, materials) nest a few levels; templates have their own limit.
constexpr int kMaxDataDepth = 32;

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
    r.frame = Engine::Get().frames();
    pending.push_back(std::move(r));
  }

  void Deliver() {
    if (pending.empty()) return;
    const int64_t now = Engine::Get().frames();
    // Both lists keep their room from frame to frame.
    due_.clear();
    later_.clear();
    for (auto& r : pending) (r.frame < now ? due_ : later_).push_back(std::move(r));
    pending.swap(later_);
    // Callbacks may enqueue more work; it lands in `pending` for a later frame.
    for (auto& r : due_) Complete(r);
    due_.clear();
  }

  GameObject* TakeReserved(const std::string& key) {
    auto it = reserved.find(key);
    if (it == reserved.end()) return nullptr;
    while (!it->second.empty()) {
      GameObject* go = it->second.back().get();
      it->second.pop_back();
      // Out of the sleeping root, at the World's root where a new one is built:
      // its components wake now.
      if (go) {
        go->transform()->SetParent(nullptr, false);
        return go;
      }
    }
    return nullptr;
  }

  int Reserve(const std::string& key, int count) {
    auto& list = reserved[key];
    std::erase_if(list, [](const Ref<GameObject>& r) { return !r.get(); });
    if (static_cast<int>(list.size()) >= count) return static_cast<int>(list.size());
    std::string error;
    auto t = Template(key, error);
    if (!t) {
      Logger::Error("asset reserve failed: " + error);
      return static_cast<int>(list.size());
    }
    Transform* root = SleepingRoot();
    list.reserve(static_cast<size_t>(count));
    while (static_cast<int>(list.size()) < count) {
      GameObject* go = t->Instantiate(root, error);
      if (!go) {
        Logger::Error("asset reserve failed: " + error);
        break;
      }
      list.emplace_back(go);
    }
    return static_cast<int>(list.size());
  }

  // The inactive object the reserved instances wait under, kept across loads.
  Transform* SleepingRoot() {
    if (GameObject* go = sleeping_.get()) return go->transform();
    GameObject* go = GameObject::Create("Reserved instances");
    go->SetActive(false);
    World::Get().DontDestroyOnLoad(go);
    sleeping_ = go;
    return go->transform();
  }

  void Complete(Request& r) {
    std::string error;
    switch (r.kind) {
      case Request::Kind::Instance: {
        GameObject* go = TakeReserved(r.key);
        if (!go)
          if (auto t = Template(r.key, error)) go = t->Instantiate(error);
        if (!go) Logger::Error("asset instantiate failed: " + error);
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
  std::vector<Request> due_, later_;
  std::map<std::string, std::vector<Ref<GameObject>>> reserved;
  Ref<GameObject> sleeping_;
  std::map<std::string, AssetLoader> loaders;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates;
  std::map<std::string, std::shared_ptr<const SceneFile>> scenes;
};

}  // namespace

void Assets::RegisterLoader(const std::string& extension, AssetLoader loader) {
  AssetSystem::Instance().loaders[extension] = std::move(loader);
}

void Assets::InstantiateAsync(const std::string& key, InstanceDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Instance, key, 0, std::move(done), {}, {}});
}

void Assets::LoadAsync(const std::string& key, AssetDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Asset, key, 0, {}, std::move(done), {}});
}

void Assets::LoadSceneAsync(const std::string& key, SceneDone done) {
  AssetSystem::Instance().Enqueue({Request::Kind::Scene, key, 0, {}, {}, std::move(done)});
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
  for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == AssetExt::Template)
      keys.push_back(AssetCatalogue::PathToKey(fs::relative(it->path(), root, ec).generic_string()));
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

int Assets::Reserve(const std::string& key, int count) { return AssetSystem::Instance().Reserve(key, count); }

int Assets::ReservedCount(const std::string& key) {
  auto& reserved = AssetSystem::Instance().reserved;
  auto it = reserved.find(key);
  if (it == reserved.end()) return 0;
  return static_cast<int>(
      std::count_if(it->second.begin(), it->second.end(), [](const Ref<GameObject>& r) { return r.get() != nullptr; }));
}

size_t Assets::PendingCount() { return AssetSystem::Exists() ? AssetSystem::Instance().pending.size() : 0; }

}  // namespace tt
