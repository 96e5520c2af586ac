// Random bytes as a PNG texture: refused, or decoded within the size cap (the
// header's size is checked before any pixel is allocated).
#include "engine/render/Texture.h"
#include "fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string error;
  if (auto tex = tt::Texture::FromPng(std::string(fuzz::Text(data, size)), &error)) tex->pixels();
  return 0;
}
