#include "services/server/LogDataTool.h"

#include "Frame/store/JsonRecordCodec.h"
#include "Frame/store/SaveAll.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

template class JsonDataTool<Req_Datas>;

namespace {

// An entry no server command can take would block the queue's head forever.
void DropUnknownCommands(Req_Datas& queue) {
  auto known = [](const std::string& cmd) {
    for (int32_t i = 0; i <= static_cast<int32_t>(CTSEnum::Req_GuideSatge); ++i)
      if (cmd == CTSEnumName(static_cast<CTSEnum>(i))) return true;
    return false;
  };
  std::erase_if(queue.Datas, [&](const ReqData& e) {
    if (known(e.cmd)) return false;
    Log::DebugError(std::string(LogDataTool::kPrefKey) + ": entry with command \"" + e.cmd + "\" dropped");
    return true;
  });
}

std::string Dump(const tt::OrderedJson& j) { return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace); }

}  // namespace

LogDataTool::LogDataTool() {
  RegisterPauseSave();
  if (auto stored = tt::Prefs::Get(kPrefKey)) {
    Log::Warning(*stored);
    std::string error;
    if (!JsonDataTool<Req_Datas>::FromJson(*stored, m_Datas, error)) {
      // An unreadable queue must not stop the game: start empty, keep the text.
      Log::DebugError(std::string(kPrefKey) + ": " + error + "; the queue starts empty");
      m_Datas = {};
      const std::string badKey = std::string(kPrefKey) + ".bad";
      if (!tt::Prefs::HasKey(badKey)) tt::Prefs::SetString(badKey, *stored);
    }
    DropUnknownCommands(m_Datas);
    return;
  }
  JsonDataTool<Req_Datas>::WriteJson(kPrefKey, m_Datas);
}

void LogDataTool::RegisterPauseSave() {
  SaveAll::SetPlayLogSaver([] { LogDataTool::SavePostData(); });
}

std::string LogDataTool::ToJson(const LogRecord& record) {
  return std::visit([](const auto& r) { return Dump(jsonrecord::Encode(r)); }, record);
}

std::string LogDataTool::ToJson(const Req_Datas& queue) { return JsonDataTool<Req_Datas>::ToJson(queue); }

void LogDataTool::LogData(CTSEnum cmd, const LogRecord& data) {
  const char* name = CTSEnumName(cmd);
  if (!name) {
    Log::DebugError("LogDataTool.LogData: event kind " + std::to_string(static_cast<int32_t>(cmd)) +
                    " has no command; not queued");
    return;
  }
  Instance().m_Datas.Datas.push_back(ReqData{name, ToJson(data)});
}

void LogDataTool::LogEvent(CTSEnum cmd, const tt::Objects& args) {
  if (auto record = GetLogObject::GetLogObejct(cmd, args)) LogData(cmd, *record);
}

Req_Datas& LogDataTool::GetPosDatas() { return Instance().m_Datas; }

void LogDataTool::SavePostData() { JsonDataTool<Req_Datas>::WriteJson(kPrefKey, Instance().m_Datas); }

void LogDataTool::ClearCacheLogData() {
  Instance().m_Datas = {};
  SavePostData();
}
