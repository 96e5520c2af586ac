/*
 * Encodes RGBA rows as a PNG in memory with libpng's simplified API, asking for the size before
 * writing, then passes the bytes to the file layer.
 */
#include <png.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/render/Render.h"

namespace tt {

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(width);
  img.height = png_uint_32(height);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img, size, 0, rgba, 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&img, bytes.data(), &size, 0, rgba, 0, nullptr)) {
    if (error) *error = img.message;
    return false;
  }
  // The write call reports in `size` how many bytes it really produced.
  bytes.resize(size);
  if (!Files::WriteFileAtomic(path, bytes)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tt
