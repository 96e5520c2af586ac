/*
 * Keeps 2-D textures in CPU memory, fills them from PNG data or asset files, and tracks which rows
 * the GPU copy still lacks. LoadAsset checks the reference with ResolveAssetPath, looks in a cache
 * keyed by path, and otherwise reads the file and decodes it through FromPng. The cache holds weak
 * references, so it does not keep loaded textures alive by itself; the white texture is held for
 * good.
 */
#include "engine/render/Texture.h"

#include <png.h>

#include <algorithm>
#include <map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/render/RenderResources.h"

namespace tt {

Texture::Texture(int width, int height, Format format)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), format_(format) {
  pixels_.assign(size_t(width_) * height_ * bytesPerPixel(), 0);
  // Version 1 against gpuVersion 0 makes a new texture pending, so the dirty range starts as the
  // full height for its first upload.
  dirtyEnd = height_;
}

Texture::~Texture() {
  // After a change of device generation the stored number may name another texture, so it is
  // released only when the generations match.
  if (gpuDevice == RenderResources::DeviceGeneration()) RenderResources::ReleaseTexture(gpuTexture);
}

void Texture::MarkChanged(int rowBegin, int rowEnd) {
  if (rowEnd < 0) rowEnd = height_;
  // Equal versions mean nothing is pending, so a new range starts. Otherwise the ranges merge:
  // rows 0 to 10 and then 40 to 50 become 0 to 50.
  if (gpuVersion == version_) {
    dirtyBegin = rowBegin;
    dirtyEnd = rowEnd;
  } else {
    dirtyBegin = std::min(dirtyBegin, rowBegin);
    dirtyEnd = std::max(dirtyEnd, rowEnd);
  }
  ++version_;
}

bool ResolveAssetPath(std::string_view ref, std::string& out) {
  constexpr std::string_view kPrefix = "Assets/AAAssets/";
  if (ref.substr(0, kPrefix.size()) == kPrefix) ref.remove_prefix(kPrefix.size());
  if (ref.empty() || ref[0] == '/' || ref.find('\\') != std::string_view::npos || ref.find(':') != std::string_view::npos)
    return false;
  // No ".." segment anywhere.
  size_t start = 0;
  // Whole segments are compared, so "a..b" passes and "a/../b" does not. The <= lets an empty last
  // segment end the loop normally.
  while (start <= ref.size()) {
    size_t end = ref.find('/', start);
    if (end == std::string_view::npos) end = ref.size();
    if (ref.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  out.assign(ref);
  return true;
}

namespace {
struct TextureCache : Singleton<TextureCache> {
  std::shared_ptr<Texture> white;
  std::map<std::string, std::weak_ptr<Texture>> byPath;
};
}  // namespace

std::shared_ptr<Texture> Texture::White() {
  auto& c = TextureCache::Instance();
  if (!c.white) {
    c.white = std::make_shared<Texture>(1, 1);
    c.white->pixels_ = {255, 255, 255, 255};
  }
  return c.white;
}

std::shared_ptr<Texture> Texture::FromPng(const std::string& bytes, std::string* error, int maxSide) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
    if (error) *error = img.message;
    return nullptr;
  }
  img.format = PNG_FORMAT_RGBA;
  const auto limit = static_cast<png_uint_32>(std::max(1, maxSide));
  if (img.width == 0 || img.height == 0 || img.width > limit || img.height > limit) {
    if (error)
      *error = "image size " + std::to_string(img.width) + "x" + std::to_string(img.height) + " out of range (at most " +
               std::to_string(limit) + " a side)";
    png_image_free(&img);
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(int(img.width), int(img.height));
  // Rows bottom-up, as GL samples them (negative stride flips while decoding).
  const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
  if (!png_image_finish_read(&img, nullptr, tex->pixels_.data(), stride, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    return nullptr;
  }
  return tex;
}

std::shared_ptr<Texture> Texture::LoadAsset(const std::string& ref) {
  std::string path;
  if (!ResolveAssetPath(ref, path)) {
    Logger::Error("render: texture path outside the assets: " + ref);
    return nullptr;
  }
  auto& c = TextureCache::Instance();
  // An expired entry falls through to a reload, which replaces it below. Failures are not stored,
  // so the next call reads the file again.
  if (auto it = c.byPath.find(path); it != c.byPath.end())
    if (auto t = it->second.lock()) return t;
  auto bytes = Files::ReadAsset(path);
  if (!bytes) {
    Logger::Error("render: texture not found: " + path);
    return nullptr;
  }
  std::string err;
  auto t = FromPng(*bytes, &err);
  if (!t) {
    Logger::Error("render: bad texture " + path + ": " + err);
    return nullptr;
  }
  c.byPath[path] = t;
  return t;
}

}  // namespace tt
