#include "services/server/LogDataTool.h"

#include <algorithm>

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

// The queue grows until the sender drains it: the log shows its size and a short
// look at its head, never the whole text.
constexpr size_t kLoggedEntries = 3;
constexpr size_t kLoggedChars = 120;
std::string Summary(const Req_Datas& queue) {
  std::string out = std::string(LogDataTool::kPrefKey) + ": " + std::to_string(queue.Datas.size()) + " queued";
  const size_t shown = std::min(queue.Datas.size(), kLoggedEntries);
  for (size_t i = 0; i < shown; ++i) {
    const ReqData& e = queue.Datas[i];
    std::string data = e.data.size() > kLoggedChars ? e.data.substr(0, kLoggedChars) + "..." : e.data;
    out += (i == 0 ? "; first: " : ", ") + e.cmd + " " + data;
  }
  if (queue.Datas.size() > shown) out += ", ...";
  return out;
}

}  // namespace

LogDataTool::LogDataTool() {
  RegisterPauseSave();
  if (auto stored = tt::Prefs::Get(kPrefKey)) {
    std::string error;
    if (!JsonDataTool<Req_Datas>::FromJson(*stored, m_Datas, error)) {
      // An unreadable queue must not stop the game: start empty, keep the text.
      Log::DebugError(std::string(kPrefKey) + ": " + error + " (" + std::to_string(stored->size()) +
                      " bytes); the queue starts empty");
      m_Datas = {};
      const std::string badKey = std::string(kPrefKey) + ".bad";
      if (!tt::Prefs::HasKey(badKey)) tt::Prefs::SetString(badKey, *stored);
    }
    DropUnknownCommands(m_Datas);
    Log::Warning(Summary(m_Datas));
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
