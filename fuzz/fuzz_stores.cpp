// Random bytes as the stored text of every store, read as a launch reads it: the
// records' codec, the read clamps, the star migration and the event queue with
// its command filter. Nothing may crash, hang or leak.
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JLogDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzKit.h"
#include "services/server/LogDataTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::string text(fuzz::Text(data, size));
  for (const char* key : {JUserDataMgr::kPath, JLevelDataMgr::kPath, "BuildData", "TimeData", "SoundsData", "",
                          "logData.json", LogDataTool::kPrefKey})
    tt::Prefs::SetString(key, text);
  JUserDataMgr& user = JUserDataMgr::Instance();
  JLevelDataMgr& levels = JLevelDataMgr::Instance();
  levels.GrantPassedLevels(user.GetLevel(), nullptr);
  for (int32_t level = 0; level <= 3; ++level) levels.GetStarByLevel(level);
  user.CopyData();
  user.RestoreData();
  int32_t hor = 0, ver = 0;
  JBuildDataMgr::Instance().GetNeedGridCount(hor, ver);
  JTimeDataMgr::Instance().GetTimestamp();
  JSoundsDataMgr::Instance().GetMusicSwitch();
  JPropsDataMgr::Instance().HasProp(1);
  JLogDataMgr::Instance().GetLastLevel();
  LogDataTool::GetPosDatas();
  LogDataTool::SavePostData();
  user.WriteData();
  levels.WriteData();
  tt::ProcessState::Reset();
  return 0;
}
