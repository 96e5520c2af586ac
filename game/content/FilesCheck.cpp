// Every file under the asset root, read the way the game reads its kind:
// templates and scenes parsed and built, materials and atlases parsed with the
// files they name, PNG textures and WAV clips decoded. A problem names the file,
// so a file used from many places is reported once.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Frame/assets/AddressAssetPath.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "game/content/Checker.h"

namespace game::content {

namespace {

namespace fs = std::filesystem;

// The walk over the asset root. Data files (materials, textures, atlases, clips)
// go first; templates and scenes after them, so a line a template logs about a
// file already reported is not reported again through the template.
class FileWalk {
 public:
  explicit FileWalk(Checker& c) : c_(c) {}

  void Problem(const std::string& file, const std::string& what) {
    bad_.insert(file);
    c_.Problem(file + ": " + what);
  }

  void Template(const std::string& file, const std::string& key) {
    std::string error;
    auto t = tt::Assets::GetTemplate(key, error);
    if (!t) return Problem(file, Unprefixed(error, key));
    Logged(file, [&] {
      if (tt::GameObject* go = t->Instantiate(error))
        tt::GameObject::DestroyImmediate(go);
      else
        tt::Logger::Error(Unprefixed(error, key));
    });
  }

  void Scene(const std::string& file, const std::string& key) {
    std::string error;
    auto s = tt::Assets::GetScene(key, error);
    if (!s) return Problem(file, Unprefixed(error, key));
    Logged(file, [&] {
      std::vector<tt::GameObject*> roots;
      if (!s->Instantiate(roots, error)) tt::Logger::Error(Unprefixed(error, key));
      for (tt::GameObject* go : roots) tt::GameObject::DestroyImmediate(go);
    });
  }

  void Material(const std::string& file, const std::string& text) {
    std::string error;
    const tt::Json j = tt::ParseJsonNested(text, tt::Material::kMaxDepth, error);
    if (j.is_discarded()) return Problem(file, error);
    {
      tt::LogCapture quiet;  // the texture is checked below, by name
      if (!tt::Material::FromJson(j, error)) Problem(file, error);
    }
    if (auto it = j.find("texture"); it != j.end() && it->is_string()) NeedTexture(file, it->get<std::string>());
  }

  void Atlas(const std::string& file, const std::string& text) {
    std::string error;
    auto atlas = tt::SpriteAtlas::FromText(text, error);
    if (!atlas) return Problem(file, error);
    for (const auto& sprite : atlas->sprites())
      if (!sprite->file.empty()) NeedTexture(file, sprite->file);  // a packed page: one line for all its sprites
  }

  void Png(const std::string& file, const std::string& bytes) {
    std::string error;
    if (!tt::Texture::FromPng(bytes, &error)) Problem(file, "not a usable PNG (" + error + ")");
  }

  void Wav(const std::string& file, std::string bytes) {
    std::string error;
    auto clip = tt::AudioClip::FromWav(std::move(bytes), tt::AssetCatalogue::BaseName(file), error);
    if (!clip) Problem(file, error);
    else if (clip->truncated()) Problem(file, "the data chunk is cut short");
    else if (clip->frames() == 0) Problem(file, "no samples");
  }

 private:
  // A texture a material or a sprite names must exist; what is in it is checked
  // with the PNG files.
  void NeedTexture(const std::string& who, const std::string& ref) {
    std::string path;
    if (!tt::ResolveAssetPath(ref, path)) return c_.Problem(who + ": texture \"" + ref + "\" is outside the assets");
    if (tt::Files::AssetExists(path)) return;
    bad_.insert(path);
    c_.Problem(who + ": no texture " + path);
  }

  // Error lines logged while `build` runs (a component refusing a property, a
  // material it names that cannot be loaded, the build failing) are problems of
  // `file`, unless they name a file reported already.
  template <class F>
  void Logged(const std::string& file, F&& build) {
    tt::LogCapture capture;
    build();
    for (const tt::LogLine& l : capture.Lines()) {
      if (l.level != tt::LogLevel::Error) continue;
      bool known = false;
      for (const std::string& b : bad_) known = known || l.text.find(b) != std::string::npos;
      if (!known) Problem(file, l.text);
    }
  }

  // Template and scene errors start with their key; the problem names the file.
  static std::string Unprefixed(const std::string& error, const std::string& key) {
    return error.rfind(key + ": ", 0) == 0 ? error.substr(key.size() + 2) : error;
  }

  Checker& c_;
  std::set<std::string> bad_;
};

}  // namespace

void CheckFiles(Checker& c) {
  // Data files first (see FileWalk), each kind with its reader.
  using Read = void (*)(FileWalk&, const std::string& file, const std::string& key, std::string bytes);
  static const std::vector<std::pair<std::string, Read>> kKinds = {
      {".mat", [](FileWalk& w, const std::string& f, const std::string&, std::string b) { w.Material(f, b); }},
      {".png", [](FileWalk& w, const std::string& f, const std::string&, std::string b) { w.Png(f, b); }},
      {".spriteatlas", [](FileWalk& w, const std::string& f, const std::string&, std::string b) { w.Atlas(f, b); }},
      {".wav", [](FileWalk& w, const std::string& f, const std::string&, std::string b) { w.Wav(f, std::move(b)); }},
      {".prefab", [](FileWalk& w, const std::string& f, const std::string& k, std::string) { w.Template(f, k); }},
      {".scene", [](FileWalk& w, const std::string& f, const std::string& k, std::string) { w.Scene(f, k); }},
  };
  std::map<size_t, std::vector<std::string>> files;  // kind -> files, in path order
  std::error_code ec;
  const fs::path root = tt::Files::AssetRoot();
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink(ec) && !tt::Files::RealAssetPath(file)) {
      // A link to nothing is reported where the file is needed; this one escapes.
      if (fs::exists(it->path(), ec)) c.Problem(file + ": a link that leads out of the asset root");
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = it->path().extension().string();
    for (size_t k = 0; k < kKinds.size(); ++k)
      if (kKinds[k].first == ext) files[k].push_back(file);
  }
  if (ec) c.Problem("assets: cannot walk " + root.string() + " (" + ec.message() + ")");
  FileWalk walk(c);
  for (auto& [kind, list] : files) {
    std::sort(list.begin(), list.end());
    for (const std::string& file : list) {
      const std::string key = tt::AssetCatalogue::PathToKey(file);
      std::string error;
      auto bytes = tt::AssetCatalogue::Read(key, error);
      if (!bytes) {
        walk.Problem(file, error);
        continue;
      }
      kKinds[kind].second(walk, file, key, std::move(*bytes));
    }
  }
  // The number materials of every ball value.
  using Utils::Address::AddressAssetPath;
  for (int v = 2; v <= 2048; v *= 2) NeedFile(c, AddressAssetPath::Format(AddressAssetPath::NumberMat, v), "ball " + std::to_string(v));
}

}  // namespace game::content
