// tt_atlas: regenerates the view atlases from art/ (see Manifest.h).
//   tt_atlas [--art DIR] [--assets DIR] [--atlas NAME]... [--no-bake]
// Baking needs a display (scripts/atlases.sh runs it under xvfb-run).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "game/link/Link.h"
#include "tools/atlas/Build.h"

namespace fs = std::filesystem;

// Goes on to the next manifest when one fails, so a single run can report several faults, and
// returns 1 if there were any. An item table that cannot be read or a studio that does not open
// ends the run at once.
int main(int argc, char** argv) {
  CLI::App app{"Regenerates the view atlases (assets/Atlas) from their sources (art/)"};
  std::string art = "art", assets = "assets";
  std::vector<std::string> only;
  bool noBake = false;
  app.add_option("--art", art, "the art folder (atlases/*.json and SVG sources)");
  app.add_option("--assets", assets, "the asset folder the game reads");
  app.add_option("--atlas", only, "build only this atlas (repeatable)");
  app.add_flag("--no-bake", noBake, "draw SVGs only; fails for sprites only a model can draw");
  CLI11_PARSE(app, argc, argv);

  tt::Files::SetAssetRoot(assets);
  tt::Logger::SetEnabled(true);
  game::LinkModules();

  std::vector<atlas::ItemArt> items;
  {
    // A file that cannot be opened reads as empty text, so a wrong --assets folder is reported as
    // an empty item table. The table is needed with --no-bake too.
    std::ifstream in(fs::path(assets) / "DataTables/Tables/Items.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!atlas::ReadItemArt(ss.str(), items, error)) {
      std::fprintf(stderr, "tt_atlas: %s\n", error.c_str());
      return 1;
    }
  }

  std::vector<fs::path> manifests;
  for (const auto& e : fs::directory_iterator(fs::path(art) / "atlases"))
    if (e.path().extension() == ".json") manifests.push_back(e.path());
  // Directory order is unspecified; sorting gives the same build and message order on each run.
  std::sort(manifests.begin(), manifests.end());

  atlas::IconStudio studio;
  // The studio is opened once, at the first selected manifest that needs models, so a run over
  // SVG-only atlases needs no display.
  bool studioOpen = false;
  int failures = 0;
  for (const fs::path& p : manifests) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    atlas::Manifest m;
    std::string error;
    if (!atlas::ParseManifest(ss.str(), m, error)) {
      std::fprintf(stderr, "tt_atlas: %s: %s\n", p.string().c_str(), error.c_str());
      ++failures;
      continue;
    }
    // The filter compares the name inside the manifest, not the file name. Parsing therefore comes
    // first, and a broken manifest counts as a failure even when a different atlas was asked for.
    if (!only.empty() && std::find(only.begin(), only.end(), m.name) == only.end()) continue;
    const bool bakes =
        m.bakeItems || std::any_of(m.sprites.begin(), m.sprites.end(), [](const auto& s) { return !s.model.empty(); });
    if (bakes && !noBake && !studioOpen) {
      if (!studio.Open(error)) {
        std::fprintf(stderr, "tt_atlas: cannot bake models: %s\n", error.c_str());
        return 1;
      }
      studioOpen = true;
    }
    atlas::BuildResult r;
    // Null stands for --no-bake alone: an atlas without models gets the studio pointer even if the
    // studio has not been opened.
    if (!atlas::BuildAtlas(m, items, art, assets, noBake ? nullptr : &studio, r, error)) {
      std::fprintf(stderr, "tt_atlas: %s\n", error.c_str());
      ++failures;
      continue;
    }
    for (const auto& w : r.warnings) std::fprintf(stderr, "tt_atlas: %s: %s\n", m.name.c_str(), w.c_str());
    if (m.textureDir.empty())
      std::printf("%s: %d drawn, %d baked, page %d x %d\n", m.name.c_str(), r.svgSprites, r.bakedSprites, r.pageWidth,
                  r.pageHeight);
    else
      std::printf("%s: %d textures in %s\n", m.name.c_str(), r.svgSprites + r.bakedSprites, m.textureDir.c_str());
  }
  studio.Close();
  return failures ? 1 : 0;
}
