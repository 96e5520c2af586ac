/*
 * Collects content problems and supplies the table, list, file and scene checks that the families
 * of checks share. Tables::Read loads the tables through one Checker, and faults found on the way
 * go to Problem, which writes each distinct line once and keeps it for the count. Lookups and
 * parsers return plain results, so a caller decides how to word a malformed list. A table that
 * cannot be read stays null, and checks that depend on it have to allow for that.
 */
#include "game/content/Checker.h"

#include "Frame/assets/AddressAssetPath.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/core/Log.h"

namespace game::content {

using namespace Utils::Tables;
using namespace TXTData;

void Checker::Problem(const std::string& line) {
  // Log texts may span lines ("--》 \r\n"); a problem is one.
  std::string one;
  // Duplicates are compared after this clean-up, so "a\r\nb" and "a\nb" both become "a b" and
  // count as one problem.
  one.reserve(line.size());
  for (char ch : line) {
    if (ch == '\r') continue;
    one += ch == '\n' ? ' ' : ch;
  }
  if (!reported_.insert(one).second) return;
  out_ << one << "\n";
}

// The text is written only on success. A missing optional table returns false without a problem.
bool Checker::Read(const std::string& key, bool required, std::string& text) {
  std::string error;
  auto bytes = tt::AssetCatalogue::Read(TableAssetKey(key), error);
  if (!bytes) {
    if (required) Problem("table " + key + ": " + error);
    return false;
  }
  text = std::move(*bytes);
  return true;
}

std::vector<RawRow> Checker::RawRows(const std::string& key, const std::string& text) {
  // The reader reports duplicate and unreadable IDs in the log: each is a problem.
  tt::LogCapture capture;
  auto rows = ReadRawRows(text, key);
  for (const tt::LogLine& l : capture.Lines()) Problem("table " + key + ": " + l.text);
  return rows;
}

Tables Tables::Read(Checker& c) {
  Tables t;
  t.items = c.Table<TItems>("Tables/Items");
  t.sounds = c.Table<TSounds>("Tables/Sounds");
  t.videos = c.Table<TVideos>("Tables/Videos");
  t.balls = c.Table<TBalls>("Tables/Balls");
  t.levels = c.Table<TLevels>("Tables/Levels");
  t.obstacles = c.Table<TObstacle>("Tables/Obstacles");
  t.rocks = c.Table<TRockData>("Tables/Rocks");
  t.hits = c.Table<THitScore>("Tables/HitScore");
  t.stars = c.Table<TScoreStar>("Tables/ScoreStar");
  t.system = c.Table<TSystem>("Tables/System");
  t.tree = c.Table<TTreeLevelPos>("Tables/TreeLevelPos");
  t.chests = c.Table<TChest>("Tables/Chest");
  t.shop = c.Table<TShop>("Tables/Shop");
  t.shopIcons = c.Table<TShopIcon>("Tables/ShopIcon");
  t.commodits = c.Table<TCommodits>("Tables/Commodit");
  t.builds = c.Table<TBuilds>("Tables/Builds");
  // Read only for the problems it reports; the rows are not kept.
  c.Table<TLogData>("Tables/LogData");
  return t;
}

void Tables::NeedItem(Checker& c, int32_t id, const std::string& who) const {
  // Without the item table every id would seem missing, so the check is skipped when it is null.
  if (items && !HasItem(id)) c.Problem(who + ": item " + std::to_string(id) + " is not in Tables/Items");
}

bool Pairs(const std::string& text, std::vector<std::pair<int32_t, int32_t>>& out) {
  for (auto item : SplitCells(text, ';')) {
    // Blank items are skipped, so "1_2;3_4;" gives two pairs. On failure, pairs parsed earlier
    // stay in out: "1_2;3" returns false with (1, 2) added.
    if (Trim(item).empty()) continue;
    auto kv = SplitCells(item, '_');
    int32_t k, v;
    std::string why;
    if (kv.size() != 2 || Trim(kv[0]).empty() || Trim(kv[1]).empty() || !ParseInt(kv[0], k, why) ||
        !ParseInt(kv[1], v, why))
      return false;
    out.emplace_back(k, v);
  }
  return true;
}

bool Ints(const std::string& text, std::vector<int32_t>& out) {
  // Blank text has to be accepted before the split, because a blank part such as the middle of
  // "1__3" is malformed.
  if (Trim(text).empty()) return true;
  for (auto part : SplitCells(text, '_')) {
    int32_t v;
    std::string why;
    if (Trim(part).empty() || !ParseInt(part, v, why)) return false;
    out.push_back(v);
  }
  return true;
}

void NeedFile(Checker& c, const std::string& key, const std::string& who) {
  if (!tt::AssetCatalogue::Exists(key)) c.Problem(who + ": no file " + key);
}

void NeedScenePaths(Checker& c, const std::string& name, std::initializer_list<const char*> paths) {
  using Utils::Address::AddressAssetPath;
  const std::string key = AddressAssetPath::Format(AddressAssetPath::ScenePathHead, name);
  // CheckFiles walks only files that exist, so a missing scene has to be reported here.
  if (!tt::AssetCatalogue::Exists(key)) {
    c.Problem("scene " + name + ": no file " + key);
    return;
  }
  std::string error;
  auto scene = tt::Assets::GetScene(key, error);
  if (!scene) return;
  for (const char* p : paths)
    if (!scene->HasPath(p)) c.Problem("scene " + name + ": no object \"" + p + "\"");
}

}  // namespace game::content
