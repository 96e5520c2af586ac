// Random bytes as the save file itself (prefs.sqlite): the store opens it or
// keeps it aside and starts empty, and every store reads what it finds.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzKit.h"
#include "services/server/LogDataTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  fuzz::Quiet();
  static const fs::path dir = fs::temp_directory_path() / ("tt_fuzz_prefs_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "prefs.sqlite", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (tt::Prefs::Open(dir.string())) {
    JUserDataMgr::Instance().GetLevel();
    JLevelDataMgr::Instance().GetStarByLevel(1);
    LogDataTool::GetPosDatas();
    JUserDataMgr::Instance().AddGoldCount(1);
    JUserDataMgr::Instance().WriteData();
  }
  tt::Prefs::Close();
  tt::ProcessState::Reset();
  return 0;
}
