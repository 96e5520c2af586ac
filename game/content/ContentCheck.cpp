#include "game/content/ContentCheck.h"

#include "game/link/Link.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Sprite.h"
#include "game/content/LayoutCheck.h"

using namespace TXTData;
using Utils::Address::AddressAssetPath;
using namespace Utils::Tables;

namespace {

class Checker {
 public:
  explicit Checker(std::ostream& out) : out_(out) {}
  int problems = 0;

  void Problem(const std::string& line) {
    out_ << line << "\n";
    ++problems;
  }

  // Reads a table synchronously; every log line the reader writes is a problem.
  template <class T>
  std::shared_ptr<TXTTable<T>> Table(const std::string& key, bool required = true) {
    std::string error;
    auto asset = tt::Assets::LoadNow(TableAssetKey(key), error);
    if (!asset) {
      if (required) Problem("table " + key + ": " + error);
      return nullptr;
    }
    tt::LogCapture capture;
    auto table = ReadTextAssset<T>(asset->bytes, key);
    for (auto& l : capture.Lines()) Problem("table " + key + ": " + l.text);
    if (table->rows.empty()) Problem("table " + key + ": no rows");
    return table;
  }

  std::shared_ptr<const tt::ObjectTemplate> Template(const std::string& key, const std::string& who) {
    std::string error;
    tt::LogCapture quiet;
    auto t = tt::Assets::GetTemplate(key, error);
    if (!t) Problem(who + ": " + error);
    return t;
  }

  std::shared_ptr<const tt::SceneFile> Scene(const std::string& name, const std::string& who) {
    std::string error;
    auto s = tt::Assets::GetScene(AddressAssetPath::Format(AddressAssetPath::ScenePathHead, name), error);
    if (!s) Problem(who + ": " + error);
    return s;
  }

  void ScenePaths(const std::string& name, std::initializer_list<const char*> paths) {
    auto s = Scene(name, "scene " + name);
    if (!s) return;
    for (const char* p : paths)
      if (!s->HasPath(p)) Problem("scene " + name + ": no object \"" + p + "\"");
  }

 private:
  std::ostream& out_;
};

// Every sprite a view template or an item row names is in its atlas, and every
// atlas sprite's picture file is shipped.
void CheckSprites(Checker& c, const std::shared_ptr<TXTTable<TItems>>& items) {
  namespace fs = std::filesystem;
  std::map<std::string, std::shared_ptr<tt::SpriteAtlas>> atlases;
  for (const char* name : {"Aims", "Atlas_Common", "Atlas_GameRun", "Atlas_Main"}) {
    const std::string key = AddressAssetPath::Format(AddressAssetPath::SpriteAtlas, name);
    std::string error;
    auto asset = tt::Assets::LoadNow(key, error);
    auto atlas = asset ? tt::SpriteAtlas::FromText(asset->bytes, error) : nullptr;
    if (!atlas) {
      c.Problem("atlas " + std::string(name) + ": " + error);
      continue;
    }
    std::set<std::string> checkedFiles;
    for (const auto& s : atlas->sprites())
      if (!s->file.empty() && checkedFiles.insert(s->file).second && !fs::exists(tt::Files::AssetPath(s->file)))
        c.Problem("atlas " + std::string(name) + ": no picture " + s->file);
    atlases[name] = atlas;
  }
  auto has = [&](const std::string& ref) {
    auto slash = ref.find('/');
    if (slash == std::string::npos) return false;
    auto it = atlases.find(ref.substr(0, slash));
    return it != atlases.end() && it->second->GetSprite(ref.substr(slash + 1)) != nullptr;
  };
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(tt::Files::AssetPath("Views"), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".prefab") continue;
    const std::string rel = fs::relative(it->path(), tt::Files::AssetRoot()).generic_string();
    auto tpl = c.Template(tt::AssetCatalogue::PathToKey(rel), "view " + rel);
    if (!tpl) continue;
    std::vector<const nlohmann::json*> stack{&tpl->json()};
    while (!stack.empty()) {
      const nlohmann::json* node = stack.back();
      stack.pop_back();
      if (auto cs = node->find("components"); cs != node->end() && cs->is_array())
        for (const auto& comp : *cs)
          if (auto sp = comp.find("sprite"); sp != comp.end() && sp->is_string() && !has(sp->get<std::string>()))
            c.Problem("view " + rel + " node " + node->value("name", std::string()) + ": no sprite " + sp->get<std::string>());
      if (auto ch = node->find("children"); ch != node->end() && ch->is_array())
        for (const auto& child : *ch) stack.push_back(&child);
    }
  }
  if (items)
    for (const auto& row : items->rows)
      if (!row->SpritePath.empty() && !has("Aims/" + row->SpritePath))
        c.Problem("item " + std::to_string(row->id) + ": no sprite Aims/" + row->SpritePath);
}

// "a_b;c_d" pairs; false on a malformed pair.
bool Pairs(const std::string& text, std::vector<std::pair<int32_t, int32_t>>& out) {
  for (auto item : SplitCells(text, ';')) {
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
  if (Trim(text).empty()) return true;
  for (auto part : SplitCells(text, '_')) {
    int32_t v;
    std::string why;
    if (Trim(part).empty() || !ParseInt(part, v, why)) return false;
    out.push_back(v);
  }
  return true;
}

// Sound ids the code plays (fixed ones and the ranges it picks from).
std::vector<int32_t> CodeSounds() {
  std::vector<int32_t> ids;
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i) ids.push_back(i);
  };
  range(30001, 30008);
  ids.push_back(30011);
  range(30013, 30018);
  range(30020, 30041);
  range(30050, 30059);
  range(30066, 30069);
  range(30071, 30078);
  ids.push_back(30080);
  ids.insert(ids.end(), {30091, 30092, 30094, 30096, 30098, 30099});
  range(30100, 30106);
  ids.insert(ids.end(), {30118, 30120});
  range(30121, 30124);
  return ids;
}

}  // namespace

int RunContentCheck(std::ostream& out) {
  // Templates and scenes name components of these modules.
  game::LinkModules();
  Checker c(out);
  auto items = c.Table<TItems>("Tables/Items");
  auto sounds = c.Table<TSounds>("Tables/Sounds");
  auto videos = c.Table<TVideos>("Tables/Videos");
  auto balls = c.Table<TBalls>("Tables/Balls");
  auto levels = c.Table<TLevels>("Tables/Levels");
  auto obstacles = c.Table<TObstacle>("Tables/Obstacles");
  auto rocks = c.Table<TRockData>("Tables/Rocks");
  auto hits = c.Table<THitScore>("Tables/HitScore");
  auto stars = c.Table<TScoreStar>("Tables/ScoreStar");
  auto system = c.Table<TSystem>("Tables/System");
  auto tree = c.Table<TTreeLevelPos>("Tables/TreeLevelPos");
  auto chests = c.Table<TChest>("Tables/Chest");
  auto shop = c.Table<TShop>("Tables/Shop");
  auto shopIcons = c.Table<TShopIcon>("Tables/ShopIcon");
  auto commodits = c.Table<TCommodits>("Tables/Commodit");
  auto builds = c.Table<TBuilds>("Tables/Builds");
  c.Table<TLogData>("Tables/LogData");

  auto hasItem = [&](int32_t id) { return items && items->Find(id); };
  auto needItem = [&](int32_t id, const std::string& who) {
    if (items && !hasItem(id)) c.Problem(who + ": item " + std::to_string(id) + " is not in Tables/Items");
  };

  // Items: every model id the game uses, and each row's template.
  if (items) {
    std::vector<int32_t> used = {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 1009, 10010, 10011,
                                 11001, 11002, 11003, 11004, 11005, 12010, 12000, 14000, 14999, 14900};
    for (int i = 13000; i <= 13006; ++i) used.push_back(i);
    for (int i = 15000; i <= 15005; ++i) used.push_back(i);
    for (int i = 14001; i <= 14005; ++i) used.push_back(i);
    for (int i = 14100; i <= 14111; ++i) used.push_back(i);
    for (int32_t id : used) needItem(id, "game code");
    for (auto& row : items->rows)
      c.Template(AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, row->AssetPath),
                 "item " + std::to_string(row->id));
    for (int id = 14001; id <= 14111; ++id)
      if (auto r = items->Find(id); r && (r->Type < 1 || r->Type > 5))
        c.Problem("item " + std::to_string(id) + ": building Type " + std::to_string(r->Type) + " is no footprint");
  }
  for (auto key : {AddressAssetPath::BallPath}) c.Template(std::string(key), "ball template");
  CheckSprites(c, items);

  // Sounds: the ids the code plays, and their clips once the clips are shipped.
  std::set<int32_t> soundIds;
  if (sounds) {
    for (auto& r : sounds->rows) soundIds.insert(r->ID);
    for (int32_t id : CodeSounds())
      if (!soundIds.count(id)) c.Problem("Tables/Sounds: no row " + std::to_string(id) + " for a sound the game plays");
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(tt::Files::AssetPath("Sounds"), ec))
      for (auto& r : sounds->rows) {
        std::string key = AddressAssetPath::Format(AddressAssetPath::SoundAssetPath, r->AssetPath);
        if (!tt::AssetCatalogue::Exists(key)) c.Problem("sound " + std::to_string(r->ID) + ": no clip " + key);
      }
  }
  (void)videos;

  if (balls) {
    std::set<int32_t> vals;
    for (auto& r : balls->rows) {
      vals.insert(r->Value);
      if (r->Scale <= 0 || r->Mass <= 0) c.Problem("Tables/Balls " + std::to_string(r->ID) + ": scale and mass must be positive");
    }
    for (int v = 2; v <= 2048; v *= 2)
      if (!vals.count(v)) c.Problem("Tables/Balls: no row for value " + std::to_string(v));
  }
  if (hits) {
    for (int id = 1; id <= 3; ++id) {
      auto r = hits->Find(id);
      if (!r) c.Problem("Tables/HitScore: row " + std::to_string(id) + " missing");
      else if (r->DoubleHit != 0) c.Problem("Tables/HitScore: row " + std::to_string(id) + " must have DoubleHit 0");
    }
  }
  if (stars) {
    auto r = stars->Find(1);
    if (!r) c.Problem("Tables/ScoreStar: row 1 missing");
    else if (!(r->OneStar <= r->TwoStar && r->TwoStar <= r->ThreeStar && r->ThreeStar <= 1))
      c.Problem("Tables/ScoreStar: row 1 needs OneStar <= TwoStar <= ThreeStar <= 1");
  }
  if (chests)
    for (int id = 1; id <= 8; ++id)
      if (!chests->Find(id)) c.Problem("Tables/Chest: row " + std::to_string(id) + " missing");
  auto checkPairs = [&](const std::string& who, const std::string& text) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!Pairs(text, pairs)) c.Problem(who + ": malformed pair list \"" + text + "\"");
    for (auto& [id, n] : pairs) needItem(id, who);
  };
  if (chests)
    for (auto& r : chests->rows) checkPairs("Tables/Chest " + std::to_string(r->ID), r->Award);
  if (shop)
    for (auto& r : shop->rows) {
      checkPairs("Tables/Shop " + std::to_string(r->ID), r->Content);
      if (shopIcons && !shopIcons->Find(r->ID)) c.Problem("Tables/Shop " + std::to_string(r->ID) + ": no ShopIcon row");
    }
  if (commodits)
    for (auto& r : commodits->rows) needItem(r->ID, "Tables/Commodit");
  if (builds)
    for (auto& r : builds->rows) {
      needItem(r->id, "Tables/Builds");
      c.Template(AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, r->AssetPath), "build " + std::to_string(r->id));
    }
  if (obstacles)
    for (auto& r : obstacles->rows) needItem(r->ID, "Tables/Obstacles");
  (void)rocks;
  if (tree) {
    bool firstEnded = false, otherEnded = false;
    for (auto& r : tree->rows) {
      for (auto [cell, ended] : {std::pair{&r->FirstLevelPos, &firstEnded}, std::pair{&r->OtherLevelPos, &otherEnded}}) {
        if (cell->empty()) {
          *ended = true;
          continue;
        }
        auto xy = SplitCells(*cell, ',');
        float v;
        std::string why;
        if (xy.size() != 2 || !ParseFloat(xy[0], v, why) || !ParseFloat(xy[1], v, why))
          c.Problem("Tables/TreeLevelPos " + std::to_string(r->ID) + ": position \"" + *cell + "\" is not x,y");
        if (*ended) c.Problem("Tables/TreeLevelPos " + std::to_string(r->ID) + ": position after an empty cell");
      }
    }
  }

  // Levels: layouts, scenes, goals, draws, and the features they introduce.
  game::content::LayoutTables layoutTables;
  layoutTables.hasItem = [&](int32_t id) { return !items || hasItem(id); };
  layoutTables.hasSound = [&](int32_t id) { return !sounds || soundIds.count(id) != 0; };
  layoutTables.obstacleType = [&](int32_t id, int32_t& type) {
    auto row = obstacles ? obstacles->Find(id) : nullptr;
    if (row) type = row->Type;
    return row != nullptr;
  };
  layoutTables.hasBallSize = [&](int32_t value) {
    if (!balls) return true;
    for (auto& r : balls->rows)
      if (r->Value == value && r->Scale > 0) return true;
    return false;
  };
  if (levels) {
    std::set<int32_t> features;
    int32_t last = 0;
    for (auto& lv : levels->rows) {
      const std::string who = "level " + std::to_string(lv->level);
      last = std::max(last, lv->level);
      features.insert(lv->Type);
      if (lv->step <= 0) c.Problem(who + ": step must be positive");
      if (lv->grade <= 0) c.Problem(who + ": grade must be positive");
      c.ScenePaths("Maps/Scene_" + std::to_string(lv->SceneID),
                   {"Camera", "boardTop", "boardTop/Ground_glass", "boardTop/TextLeft", "boardTop/TextRight"});
      auto layout = c.Table<TLevelPos>(LevelPosKey(lv->level));
      game::content::LayoutFacts facts;
      if (layout) {
        std::vector<const TLevelPos*> rows;
        for (auto& p : layout->rows) rows.push_back(p.get());
        // The tutorial's later stages wait below the board until the obstacle root
        // rises by a stage height: check each row at its place on the board.
        std::vector<TLevelPos> lifted;
        if (lv->SceneID == -1) {
          lifted.reserve(rows.size());
          for (const TLevelPos* p : rows) {
            TLevelPos q = *p;
            for (float rise : {24.0f, 48.4f})
              if (q.Pos.y < -6.5f && q.Pos.y + rise >= -6.5f - 1e-3f) q.Pos.y += rise;
            lifted.push_back(q);
          }
          for (size_t i = 0; i < rows.size(); ++i) rows[i] = &lifted[i];
        }
        facts = game::content::CheckLayout(who, rows, layoutTables, [&](const std::string& line) { c.Problem(line); });
      }
      int targets = 0;
      std::set<int32_t> goalItems;
      for (const std::string* goal : {&lv->goal_1, &lv->goal_2}) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        if (!Pairs(*goal, pairs)) c.Problem(who + ": malformed goal \"" + *goal + "\"");
        for (auto& [id, n] : pairs) {
          ++targets;
          goalItems.insert(id);
          needItem(id, who + " goal");
          if (n <= 0) c.Problem(who + ": goal asks " + std::to_string(n) + " of item " + std::to_string(id));
          if (!layout) continue;
          const int32_t can = facts.Countable(id);
          if (can < n)
            c.Problem(who + ": goal asks " + std::to_string(n) + " of item " + std::to_string(id) +
                      ", the layout can count " + std::to_string(can));
        }
      }
      if (targets > 3) c.Problem(who + ": " + std::to_string(targets) + " targets, at most 3");
      for (auto& [at, item] : facts.heldDecorations)
        if (!goalItems.count(item))
          c.Problem(at + ": ice holds item " + std::to_string(item) + ", which " + who +
                    " does not count as a target: freed, it would stay on the board for good");
      std::vector<int32_t> common, special, ready;
      if (!Ints(lv->CommonBallWeight, common) || common.empty()) c.Problem(who + ": bad CommonBallWeight");
      if (!Ints(lv->SpecialBallWeight, special)) c.Problem(who + ": bad SpecialBallWeight");
      if (!Ints(lv->RedayBall, ready)) c.Problem(who + ": bad RedayBall");
      for (int32_t v : ready)
        if (v < 2 || v > 2048 || (v & (v - 1))) c.Problem(who + ": RedayBall value " + std::to_string(v) + " is no ball");
      std::vector<std::pair<int32_t, int32_t>> holeIds, holeValues;
      if (!Pairs(lv->HoleIDWeight, holeIds)) c.Problem(who + ": bad HoleIDWeight");
      if (!Pairs(lv->HoleValueWeight, holeValues)) c.Problem(who + ": bad HoleValueWeight");
      for (auto& [id, wgt] : holeIds) needItem(id, who + " HoleIDWeight");
      // The energy meter always draws special balls; holes and the end-of-level
      // bonus draw hole values. Those draws need two entries to yield anything.
      if (special.size() < 2) c.Problem(who + ": SpecialBallWeight needs at least two entries");
      bool holeValuesDrawn = system && system->Find(1) && lv->level > system->Find(1)->FinalyBallLevel;
      for (auto& [id, wgt] : holeIds) holeValuesDrawn |= facts.holes > 0 && id >= 11001;
      if (holeValuesDrawn && holeValues.size() < 2) c.Problem(who + ": HoleValueWeight needs at least two entries");
      if (facts.holes > 0) {
        int64_t sum = 0;
        for (auto& [id, wgt] : holeIds) sum += std::max(0, wgt);
        if (sum <= 0) c.Problem(who + ": the layout has holes but HoleIDWeight gives them nothing");
      }
      if (!game::content::kSpecialBallsPlayable) {
        for (int32_t wgt : special)
          if (wgt != 0) {
            c.Problem(who + ": deals special balls, not in the game yet");
            break;
          }
        for (auto& [id, wgt] : holeIds)
          if (id >= 11001) c.Problem(who + ": hole releases item " + std::to_string(id) + ", special balls are not in the game yet");
      }
      if (!lv->LevelScale.empty()) {
        float s;
        std::string why;
        if (!ParseFloat(lv->LevelScale, s, why) || s <= 0) c.Problem(who + ": bad LevelScale");
      }
    }
    for (int f : {2, 3, 4, 5})
      if (!features.count(f)) c.Problem("Tables/Levels: no level of feature Type " + std::to_string(f));
    if (system) {
      auto s = system->Find(1);
      if (!s) c.Problem("Tables/System: row 1 missing");
      else if (s->FinalyBallLevel < last) c.Problem("Tables/System: FinalyBallLevel below the last level " + std::to_string(last));
    }
  }

  // Scene objects the boot and the scene set-up look up by name.
  c.ScenePaths("Start", {"MainScript", "MainScript/Main Camera", "MainScript/Main Camera/Effect3DCamera",
                         "MainScript/Audio Source", "MainScript/Video Player", "MainScript/UI Camera",
                         "MainScript/UI Camera/Canvas", "MainScript/Directional Light"});
  c.ScenePaths("BuildScene/BuildScene", {"Camera"});
  return c.problems;
}
