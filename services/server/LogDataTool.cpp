/*
 * Keeps play events in memory as command and JSON text pairs and mirrors them to a preference.
 * LogEvent builds a record and hands it to LogData, which appends it, marks the queue changed and
 * trims it to the cap; a hook at the end of the frame then writes the text once, however many
 * events came in. The sender reads the front and gives back its serial to remove it. Loading,
 * trimming and serials all rely on entries leaving from the front, oldest first.
 */
#include "services/server/LogDataTool.h"

#include <algorithm>

#include "Frame/store/JsonRecordCodec.h"
#include "Frame/store/SaveAll.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

template class JsonDataTool<Req_Datas>;

namespace {

// An entry no server command can take would block the queue's head forever.
void DropUnknownCommands(Req_Datas& queue) {
  // Without this an entry the server cannot acknowledge would stay at the front, since the sender
  // moves on only after an acknowledgement.
  std::erase_if(queue.Datas, [&](const ReqData& e) {
    if (IsCTSCommand(e.cmd)) return false;
    Log::DebugError(std::string(LogDataTool::kPrefKey) + ": entry with command \"" + e.cmd + "\" dropped");
    return true;
  });
}

// Indent -1 gives one compact line; the replace handler turns invalid UTF-8 into U+FFFD where the
// default would throw.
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
  // Exists is asked first so that the hook does not itself create the queue in a frame where
  // nobody has used it.
  tt::Engine::Get().AddHook(tt::Phase::Late, kPrefKey, [] {
    if (LogDataTool::Exists()) LogDataTool::Instance().WriteIfChanged();
  });
  if (auto stored = tt::Prefs::Get(kPrefKey)) {
    std::string error;
    if (!JsonDataTool<Req_Datas>::FromJson(*stored, m_Datas, error)) {
      // An unreadable queue must not stop the game: start empty, keep the text.
      Log::DebugError(std::string(kPrefKey) + ": " + error + " (" + std::to_string(stored->size()) +
                      " bytes); the queue starts empty");
      m_Datas = {};
      const std::string badKey = std::string(kPrefKey) + ".bad";
      // The first unreadable text is kept: a later one does not overwrite an existing ".bad"
      // entry.
      if (!tt::Prefs::HasKey(badKey)) tt::Prefs::SetString(badKey, *stored);
    }
    DropUnknownCommands(m_Datas);
    MakeRoom();
    // Counted after dropping and trimming, so the loaded head gets serial 0: with 3 entries kept,
    // 3 - 3 = 0.
    m_Queued = m_Datas.Datas.size();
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

std::string LogDataTool::ToJson(const Req_heart& record) { return Dump(jsonrecord::Encode(record)); }

std::string LogDataTool::ToJson(const Req_Datas& queue) { return JsonDataTool<Req_Datas>::ToJson(queue); }

void LogDataTool::MakeRoom() {
  auto& list = m_Datas.Datas;
  if (list.size() <= kMaxEntries) return;
  if (!m_Dropping)
    Log::Warning(std::string(kPrefKey) + ": the queue is full (" + std::to_string(kMaxEntries) +
                 " entries); the oldest are dropped until the server takes them");
  m_Dropping = true;
  // Cuts the excess from the front: 2001 entries lose 1, and the head serial rises by the same
  // amount.
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kMaxEntries));
}

void LogDataTool::Removed() {
  m_Changed = true;
  // At 1999 entries there is room again, so the next overflow warns anew.
  if (m_Datas.Datas.size() < kMaxEntries) m_Dropping = false;
}

void LogDataTool::WriteIfChanged() {
  if (!m_Changed) return;
  m_Changed = false;
  // Not through WriteJson: that logs the whole text, and this runs often.
  tt::Prefs::SetString(kPrefKey, ToJson(m_Datas));
}

void LogDataTool::LogData(CTSEnum cmd, const LogRecord& data) {
  const char* name = CTSEnumName(cmd);
  if (!name) {
    Log::DebugError("LogDataTool.LogData: event kind " + std::to_string(static_cast<int32_t>(cmd)) +
                    " has no command; not queued");
    return;
  }
  LogDataTool& self = Instance();
  self.m_Datas.Datas.push_back(ReqData{name, ToJson(data)});
  ++self.m_Queued;
  self.m_Changed = true;
  self.MakeRoom();
}

void LogDataTool::LogEvent(CTSEnum cmd, const tt::Objects& args) {
  if (auto record = GetLogObject::GetLogObejct(cmd, args)) LogData(cmd, *record);
}

const Req_Datas& LogDataTool::GetPosDatas() { return Instance().m_Datas; }

// m_Queued does not fall when entries leave, so the difference counts those gone from the front: 5
// queued and 2 removed gives 5 - 3 = 2, the number of the third entry.
uint64_t LogDataTool::HeadSerial() {
  const LogDataTool& self = Instance();
  return self.m_Queued - self.m_Datas.Datas.size();
}

bool LogDataTool::RemoveHead(uint64_t serial) {
  LogDataTool& self = Instance();
  auto& list = self.m_Datas.Datas;
  // Erasing from an empty list would be undefined, and an empty queue still yields a serial,
  // namely the one the next entry will get.
  if (list.empty() || HeadSerial() != serial) return false;
  list.erase(list.begin());
  self.Removed();
  return true;
}

void LogDataTool::SavePostData() {
  LogDataTool& self = Instance();
  // The full text is written just below, so the end-of-frame hook need not write it again.
  self.m_Changed = false;
  JsonDataTool<Req_Datas>::WriteJson(kPrefKey, self.m_Datas);
}

void LogDataTool::ClearCacheLogData() {
  LogDataTool& self = Instance();
  // m_Queued stays as it is, so a post in flight no longer matches: serial 0 posted out of 3
  // entries meets head serial 3 after the clear.
  self.m_Datas = {};
  self.Removed();
  SavePostData();
}
