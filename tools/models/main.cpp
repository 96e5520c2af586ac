// tt_models: writes the Model subtree of every described template, and the
// materials the descriptions name, from art/models/*.models.
//
//   tt_models [--art DIR] [--assets DIR] [--check] [--stats] [--sheet FILE]
//
// --check writes nothing and fails when a file is not what the descriptions make;
// --stats prints what each model costs to draw.
// --sheet draws every model into a contact sheet PNG (needs a display: run under
// xvfb-run).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/core/Files.h"
#include "engine/render/Components.h"
#include "engine/core/Log.h"
#include "game/link/Link.h"
#include "tools/models/Build.h"
#include "tools/models/Sheet.h"

namespace {

// Renderers, vertices and triangles under each template's Model, as built.
void PrintStats(const tt::models::Library& lib) {
  for (const auto& m : lib.models) {
    std::string error;
    auto tpl = tt::Assets::GetTemplate("Assets/AAAssets/Prefabs/" + m.path + ".prefab", error);
    tt::GameObject* g = tpl ? tpl->Instantiate(error) : nullptr;
    if (!g) {
      std::printf("%-24s %s\n", m.path.c_str(), error.c_str());
      continue;
    }
    size_t renderers = 0, vertices = 0, triangles = 0;
    for (tt::Renderer* r : tt::Renderer::All()) {
      bool under = false;
      for (tt::Transform* t = r->transform(); t && !under; t = t->parent()) under = t == g->transform();
      tt::Mesh* mesh = under ? r->drawMesh() : nullptr;
      if (!mesh) continue;
      ++renderers;
      vertices += mesh->vertices.size();
      triangles += mesh->indices.size() / 3;
    }
    std::printf("%-24s %zu renderers, %6zu vertices, %6zu triangles\n", m.path.c_str(), renderers, vertices, triangles);
    tt::GameObject::DestroyImmediate(g);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes the models of the templates (assets/Prefabs) from their descriptions (art/models)"};
  std::string art = "art/models", assets = "assets", sheet;
  bool check = false, stats = false;
  app.add_option("--art", art, "the folder of *.models descriptions");
  app.add_option("--assets", assets, "the asset folder the game reads");
  app.add_flag("--check", check, "write nothing; fail when a file is out of date");
  app.add_flag("--stats", stats, "print the renderers, vertices and triangles of every model");
  app.add_option("--sheet", sheet, "also draw a contact sheet of every model into this PNG");
  CLI11_PARSE(app, argc, argv);

  using namespace tt::models;
  tt::Files::SetAssetRoot(assets);
  game::LinkModules();  // templates carry the game's components besides meshes
  std::vector<std::string> errors;
  Library lib;
  std::vector<Output> outputs;
  if (LoadLibrary(art, lib, errors)) BuildOutputs(lib, assets, outputs, errors);
  for (const auto& e : errors) std::fprintf(stderr, "tt_models: %s\n", e.c_str());
  if (!errors.empty()) return 1;

  auto stale = Stale(outputs, assets);
  if (check) {
    for (const Output* o : stale) std::fprintf(stderr, "tt_models: out of date: %s\n", o->path.c_str());
    if (!stale.empty()) {
      std::fprintf(stderr, "tt_models: run build/tt_models to regenerate\n");
      return 1;
    }
    std::printf("tt_models: %zu models and %zu materials up to date\n", lib.models.size(), lib.materials.size());
    return 0;
  }
  for (const Output* o : stale) {
    std::filesystem::path p = std::filesystem::path(assets) / o->path;
    if (!tt::Files::EnsureDir(p.parent_path().string()) || !tt::Files::WriteFileAtomic(p.string(), o->text)) {
      std::fprintf(stderr, "tt_models: cannot write %s\n", p.string().c_str());
      return 1;
    }
  }
  std::printf("tt_models: %zu models, %zu materials (%zu files written)\n", lib.models.size(), lib.materials.size(),
              stale.size());
  if (stats) PrintStats(lib);
  if (!sheet.empty()) {
    std::string error;
    if (!DrawContactSheet(lib, sheet, error)) {
      std::fprintf(stderr, "tt_models: %s\n", error.c_str());
      return 1;
    }
    std::printf("tt_models: contact sheet %s\n", sheet.c_str());
  }
  return 0;
}
