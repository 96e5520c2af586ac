/*
 * Keeps one guide cache in memory and moves it to and from a JSON file for each game. Reading
 * parses into a separate object and replaces the cache only when the whole text is valid; saving
 * serialises the cache into reused buffers and writes it atomically. Both take their path from the
 * shared Saver, which builds it from the data directory and AppSetting::MineGameName, so the game
 * name must be set before either is called.
 */
#include "services/publisher/CashData.h"

#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonWriter.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/AppSetting.h"

namespace fs = std::filesystem;

namespace TavroSDK::CashData {

namespace {
tt::ResettableStatic<CashData> g_cache;

// What a save reuses: the file's paths, made again only when the data directory
// or the game changes, and the buffers of its text and log line.
struct Saver {
  std::string dir, game, path, tmpPath, json, line;
  const std::string& Path() {
    const std::string& dataDir = tt::Files::DataDir();
    const std::string& name = AppSetting::MineGameName.get();
    // Checked on each call because the game name can change while the process runs. For directory
    // "/data" and game "Foo" the path becomes "/data/LocalFile/UserData/FooCashData.txt"; with no
    // directory it stays empty, which the callers test for.
    if (dataDir != dir || name != game) {
      dir = dataDir;
      game = name;
      path = dir.empty() ? std::string() : dir + "/LocalFile/UserData/" + game + CashDataUtility::CashDataFileName;
      tmpPath = path + ".tmp";
      json.reserve(kTextRoom);
      line.reserve(kTextRoom);
    }
    return path;
  }
  static constexpr size_t kTextRoom = 4096;
};
tt::ResettableStatic<Saver> g_saver;

void WriteGuides(tt::JsonWriter& w, const std::vector<GuideCashData>& list) {
  w.BeginArray();
  for (const GuideCashData& g : list) w.BeginObject().Field("guideId", g.guideId).Field("count", g.count).EndObject();
  w.EndArray();
}

// The key names must stay the same as those FromJson looks up, or saved counters would silently
// read back as empty.
void AppendJson(const CashData& data, std::string& out) {
  tt::JsonWriter w(out);
  w.BeginObject().Key("GameIsplayed").BeginArray();
  for (const std::string& name : data.GameIsplayed) w.String(name);
  w.EndArray().Field("lastGameName", data.lastGameName).Key("StartguideCount");
  WriteGuides(w, data.StartguideCount);
  w.Key("CompleteguideCount");
  WriteGuides(w, data.CompleteguideCount);
  w.EndObject();
}

// A missing or null key counts as success and leaves the caller's default in place. A value of the
// wrong kind fails: 2.5 is not an integer, and 3000000000 is above INT32_MAX (2147483647).
bool ReadInt32(const tt::Json& j, const char* key, int32_t& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_number_integer()) return false;
  int64_t v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Entries are appended as they are read, so a failure can leave part of the list in `out`;
// FromJson passes a scratch object for that reason.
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
  // The first match wins, so if a file lists an id twice, only its first entry goes on counting.
  for (GuideCashData& g : list)
    if (g.guideId == guideId) return g;
  list.push_back({guideId, 0});
  return list.back();
}

CashData& CashDataUtility::SDKCashData() { return g_cache.get(); }

std::string CashDataUtility::Path() { return g_saver.get().Path(); }

std::string CashDataUtility::ToJson(const CashData& data) {
  std::string out;
  AppendJson(data, out);
  return out;
}

bool CashDataUtility::FromJson(const std::string& text, CashData& out, std::string& error) {
  // With exceptions turned off, bad text yields a discarded value, which is tested next.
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
  // Reached only after every field has passed, which is what keeps `out` untouched on failure.
  out = std::move(read);
  return true;
}

void CashDataUtility::ReadData() {
  const std::string path = Path();
  Log::Debug("去读路径：" + path);
  std::error_code ec;
  const bool exists = !path.empty() && fs::is_regular_file(path, ec);
  Log::Debug(std::string("去读路径：") + (exists ? "True" : "False"));
  CashData& cache = g_cache.get();
  // Room for the guides a game counts, so a first count in play allocates nothing.
  constexpr size_t kGuideRoom = 32;
  const auto makeRoom = [&] {
    cache.StartguideCount.reserve(kGuideRoom);
    cache.CompleteguideCount.reserve(kGuideRoom);
  };
  makeRoom();
  if (!exists) return;
  auto text = tt::Files::ReadFile(path);
  // This default stays in the message when the file cannot be read; FromJson overwrites it when
  // the text is at fault.
  std::string error = "cannot be read";
  if (!text || !FromJson(*text, cache, error)) {
    Log::DebugError("SDK cache " + path + " " + error + "; keeping the current one");
    return;
  }
  // A successful read moved new vectors into the cache, and the room reserved above went with the
  // old ones, so it is made again.
  makeRoom();
  Log::Debug("CompleteguideCount: " + std::to_string(cache.CompleteguideCount.size()));
}

bool CashDataUtility::SaveData() {
  Saver& saver = g_saver.get();
  const std::string& path = saver.Path();
  if (path.empty()) return false;
  Log::Debug(path);
  // The buffer still holds the text of the previous save; clearing it keeps its capacity.
  saver.json.clear();
  AppendJson(g_cache.get(), saver.json);
  saver.line.assign("缓存SDK数据:");
  saver.line += saver.json;
  Log::Debug(saver.line);
  // The folder is made only when the write finds it missing.
  if (!tt::Files::WriteFileAtomic(path, saver.tmpPath, saver.json) &&
      (!MakeParentDir(path) || !tt::Files::WriteFileAtomic(path, saver.tmpPath, saver.json))) {
    Log::DebugError("SDK cache " + path + " could not be written");
    return false;
  }
  return true;
}

}  // namespace TavroSDK::CashData
