// Random bytes as an object template and as a scene: parsing rejects them or the
// tree is built; nothing crashes, hangs or leaks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tt::Logger::SetConsole(false);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto t = tt::ObjectTemplate::Parse(text, "fuzz.prefab", error)) {
    t->Instantiate(error);
    t->HasPath("a/b");
  }
  if (auto s = tt::SceneFile::Parse(text, "fuzz.scene", error)) {
    std::vector<tt::GameObject*> roots;
    s->Instantiate(roots, error);
    s->HasPath("boardTop/TextLeft");
  }
  tt::World::Shutdown();
  tt::ProcessState::Reset();
  return 0;
}
