// Random bytes as a material file: refused by name or read, never thrown out of
// the JSON library or cast out of range.
#include "engine/core/Json.h"
#include "engine/render/Material.h"
#include "fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string error;
  const tt::Json j = tt::ParseJsonNested(fuzz::Text(data, size), tt::Material::kMaxDepth, error);
  if (!j.is_discarded()) tt::Material::FromJson(j, error);
  return 0;
}
