#pragma once
// The persistent outbound queue of play events. Events are appended here and sent
// later, oldest first and one at a time, by the sender, which removes an entry only
// when the server acknowledges it. The queue is written to the preference
// "PostLogData" at the end of every frame that changed it, on pause and when
// cleared, and read back on first access. It holds at most kMaxEntries: when full,
// the oldest entries make room.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Box.h"
#include "engine/core/ProcessState.h"
#include "services/server/GetLogObject.h"
#include "services/server/LogRecords.h"

class LogDataTool : public tt::Singleton<LogDataTool> {
 public:
  static constexpr const char* kPrefKey = "PostLogData";
  static constexpr size_t kMaxEntries = 2000;

  // Appends the event: `cmd` as its CTSEnum name, `data` as the record's compact
  // JSON. Nothing is sent here.
  static void LogData(CTSEnum cmd, const LogRecord& data);
  // GetLogObejct, then LogData; a kind outside 0 … 9 logs nothing.
  static void LogEvent(CTSEnum cmd, const tt::Objects& args = {});

  static const Req_Datas& GetPosDatas();
  static void SavePostData();
  static void ClearCacheLogData();

  // Entries are numbered in the order they were queued during this run. The sender
  // notes the head's number when it posts, and the acknowledgement removes the head
  // only if it is still that entry (a clear or a drop may have removed it meanwhile).
  static uint64_t HeadSerial();
  static bool RemoveHead(uint64_t serial);

  // Makes the pause write sequence save this queue. Boot may call it before the
  // first event; the first access calls it too.
  static void RegisterPauseSave();

  // The record's compact JSON text, fields in wire order.
  static std::string ToJson(const LogRecord& record);
  static std::string ToJson(const Req_heart& record);
  static std::string ToJson(const Req_Datas& queue);

 private:
  friend class tt::Singleton<LogDataTool>;
  LogDataTool();
  void MakeRoom();
  void Removed();
  void WriteIfChanged();

  Req_Datas m_Datas;
  uint64_t m_Queued = 0;    // entries ever queued this run, the loaded ones included
  bool m_Changed = false;   // since the last write
  bool m_Dropping = false;  // full and dropping: warned once until there is room again
};
