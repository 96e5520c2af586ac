// Random bytes as a sprite atlas: refused by name or read.
#include "engine/ui/Sprite.h"
#include "fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string error;
  if (auto atlas = tt::SpriteAtlas::FromText(std::string(fuzz::Text(data, size)), error)) atlas->GetSprite("x");
  return 0;
}
