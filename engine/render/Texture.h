#pragma once
// A 2-D texture with its pixels kept on the CPU side (RGBA8, or one alpha byte per
// pixel for glyph atlases). The renderer uploads it on first use and again after
// MarkChanged(), only the changed rows when a region is given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

// An asset reference of a material or texture as a path under the asset root:
// "Assets/AAAssets/" catalogue keys lose that prefix. False for paths that would
// leave the asset root (absolute, "..", backslashes, empty).
bool ResolveAssetPath(std::string_view ref, std::string& out);

class Texture {
 public:
  enum class Format : uint8_t { RGBA8, Alpha8 };
  Texture(int width, int height, Format format = Format::RGBA8);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }
  int bytesPerPixel() const { return format_ == Format::RGBA8 ? 4 : 1; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool linearFilter = true;
  bool repeat = false;
  bool mipmaps = false;  // for textures drawn much smaller than stored (glyph atlas)
  // Grows a few rows at a time (a glyph atlas): its mip levels are refreshed for
  // the changed rows only, and kept to the few that texts need.
  bool rowUpdates = false;

  // Rows [rowBegin, rowEnd) changed; the whole texture when omitted.
  void MarkChanged(int rowBegin = 0, int rowEnd = -1);
  uint32_t version() const { return version_; }

  // A 1 x 1 white texture (the default for untextured materials).
  static std::shared_ptr<Texture> White();
  // Largest side a texture may have: the tallest art is a portrait screen of
  // 1080 x 2348; a file declaring more is refused before any pixel is allocated.
  static constexpr int kMaxSize = 4096;
  // Decodes a PNG from memory or an asset path (through the file layer). Tools
  // reading back pictures of their own (contact sheets) may allow larger sides.
  static std::shared_ptr<Texture> FromPng(const std::string& bytes, std::string* error = nullptr, int maxSide = kMaxSize);
  static std::shared_ptr<Texture> LoadAsset(const std::string& relativePath);

  // Renderer side.
  uint32_t gpuTexture = 0;
  uint32_t gpuVersion = 0;
  uint32_t gpuDevice = 0;
  int dirtyBegin = 0, dirtyEnd = 0;

 private:
  int width_, height_;
  Format format_;
  std::vector<uint8_t> pixels_;
  uint32_t version_ = 1;
};

}  // namespace tt
