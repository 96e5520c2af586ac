#pragma once
// The persistent outbound queue of play events. Events are appended here and sent
// later, one at a time, by the sender; the queue is written to the preference
// "PostLogData" on pause (the pause write sequence calls SavePostData) and when
// cleared. It is read back on first access.
#include <string>

#include "engine/core/Box.h"
#include "engine/core/ProcessState.h"
#include "services/server/GetLogObject.h"
#include "services/server/LogRecords.h"

class LogDataTool : public tt::Singleton<LogDataTool> {
 public:
  static constexpr const char* kPrefKey = "PostLogData";

  // Appends the event: `cmd` as its CTSEnum name, `data` as the record's compact
  // JSON. Nothing is sent or saved here.
  static void LogData(CTSEnum cmd, const LogRecord& data);
  // GetLogObejct, then LogData; a kind outside 0 … 9 logs nothing.
  static void LogEvent(CTSEnum cmd, const tt::Objects& args = {});

  static Req_Datas& GetPosDatas();
  static void SavePostData();
  static void ClearCacheLogData();

  // Makes the pause write sequence save this queue. Boot may call it before the
  // first event; the first access calls it too.
  static void RegisterPauseSave();

  // The record's compact JSON text, fields in wire order.
  static std::string ToJson(const LogRecord& record);
  static std::string ToJson(const Req_Datas& queue);

 private:
  friend class tt::Singleton<LogDataTool>;
  LogDataTool();

  Req_Datas m_Datas;
};
