#pragma once
// Builds one atlas from its manifest: every sprite drawn (SVG or baked model),
// packed into assets/Atlas/<Name>.png, listed in assets/Atlas/<Name>.spriteatlas.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/atlas/Manifest.h"

namespace atlas {

struct BuildResult {
  int svgSprites = 0, bakedSprites = 0;
  int pageWidth = 0, pageHeight = 0;
  std::vector<std::string> warnings;  // sprites left without art, models that drew nothing
};

// `studio` may be null: models are not baked and their sprites' SVGs serve.
// False with `error` on a fault that leaves the atlas unwritten.
bool BuildAtlas(const Manifest& manifest, const std::vector<ItemArt>& items, const std::filesystem::path& artDir,
                const std::filesystem::path& assetDir, IconStudio* studio, BuildResult& result, std::string& error);

}  // namespace atlas
