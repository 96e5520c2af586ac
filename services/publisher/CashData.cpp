#include "services/publisher/CashData.h"

#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/AppSetting.h"

namespace fs = std::filesystem;

namespace TavroSDK::CashData {

namespace {
tt::ResettableStatic<CashData> g_cache;

tt::OrderedJson GuidesJson(const std::vector<GuideCashData>& list) {
  tt::OrderedJson a = tt::OrderedJson::array();
  for (const GuideCashData& g : list) a.push_back({{"guideId", g.guideId}, {"count", g.count}});
  return a;
}

bool ReadInt32(const tt::Json& j, const char* key, int32_t& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_number_integer()) return false;
  int64_t v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ReadGuides(const tt::Json& j, const char* key, std::vector<GuideCashData>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const tt::Json& e : *it) {
    GuideCashData g;
    if (!e.is_object() || !ReadInt32(e, "guideId", g.guideId) || !ReadInt32(e, "count", g.count)) return false;
    out.push_back(g);
  }
  return true;
}

// The directory is the path up to its last separator; a plain file standing
// there is removed first.
bool MakeParentDir(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return true;
  const std::string dir = path.substr(0, cut);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) fs::remove(dir, ec);
  return tt::Files::EnsureDir(dir);
}
}  // namespace

GuideCashData& CashData::GetGuideCashData(int32_t guideId, std::vector<GuideCashData>& list) {
  for (GuideCashData& g : list)
    if (g.guideId == guideId) return g;
  list.push_back({guideId, 0});
  return list.back();
}

CashData& CashDataUtility::SDKCashData() { return g_cache.get(); }

std::string CashDataUtility::Path() {
  const std::string& dir = tt::Files::DataDir();
  if (dir.empty()) return {};
  return dir + "/LocalFile/UserData/" + AppSetting::MineGameName.get() + CashDataFileName;
}

std::string CashDataUtility::ToJson(const CashData& data) {
  tt::OrderedJson j;
  j["GameIsplayed"] = data.GameIsplayed;
  j["lastGameName"] = data.lastGameName;
  j["StartguideCount"] = GuidesJson(data.StartguideCount);
  j["CompleteguideCount"] = GuidesJson(data.CompleteguideCount);
  return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace);
}

bool CashDataUtility::FromJson(const std::string& text, CashData& out, std::string& error) {
  tt::Json j = tt::Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  CashData read;
  if (auto it = j.find("GameIsplayed"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) {
      error = "GameIsplayed is not a list";
      return false;
    }
    for (const tt::Json& name : *it) {
      if (!name.is_string()) {
        error = "GameIsplayed holds a non-string";
        return false;
      }
      read.GameIsplayed.push_back(name.get<std::string>());
    }
  }
  if (auto it = j.find("lastGameName"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) {
      error = "lastGameName is not a string";
      return false;
    }
    read.lastGameName = it->get<std::string>();
  }
  if (!ReadGuides(j, "StartguideCount", read.StartguideCount) ||
      !ReadGuides(j, "CompleteguideCount", read.CompleteguideCount)) {
    error = "a guide counter list is malformed";
    return false;
  }
  out = std::move(read);
  return true;
}

void CashDataUtility::ReadData() {
  const std::string path = Path();
  Log::Debug("去读路径：" + path);
  std::error_code ec;
  const bool exists = !path.empty() && fs::is_regular_file(path, ec);
  Log::Debug(std::string("去读路径：") + (exists ? "True" : "False"));
  if (!exists) return;
  auto text = tt::Files::ReadFile(path);
  std::string error = "cannot be read";
  if (!text || !FromJson(*text, g_cache.get(), error)) {
    Log::DebugError("SDK cache " + path + " " + error + "; keeping the current one");
    return;
  }
  Log::Debug("CompleteguideCount: " + std::to_string(g_cache.get().CompleteguideCount.size()));
}

bool CashDataUtility::SaveData() {
  const std::string path = Path();
  if (path.empty()) return false;
  Log::Debug(path);
  const std::string json = ToJson(g_cache.get());
  Log::Debug("缓存SDK数据:" + json);
  if (!MakeParentDir(path) || !tt::Files::WriteFileAtomic(path, json)) {
    Log::DebugError("SDK cache " + path + " could not be written");
    return false;
  }
  return true;
}

}  // namespace TavroSDK::CashData
