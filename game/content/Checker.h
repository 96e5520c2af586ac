#pragma once
// What every family of content checks shares: the problem list (each problem one
// line, reported once), tables read cell by cell, and the list parsers of the
// content's sub-formats. The families themselves live one per file.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"

namespace game::content {

template <class T>
using TablePtr = std::shared_ptr<const Utils::Tables::TXTTable<T>>;

class Checker {
 public:
  explicit Checker(std::ostream& out) : out_(out) {}

  // One line; the same line again is not reported twice.
  void Problem(const std::string& line);
  int problems() const { return static_cast<int>(reported_.size()); }

  // The rows of a table. Every unreadable cell and every short row is one problem;
  // such rows are left out of `rows` (the checks of their meaning would only echo
  // the fault) but stay findable by ID, so references to them resolve. Null when
  // the file is missing (a problem when `required`).
  template <class T>
  TablePtr<T> Table(const std::string& key, bool required = true);

 private:
  std::vector<Utils::Tables::RawRow> RawRows(const std::string& key, const std::string& text);
  // The file's text; a problem when it cannot be read and `required`.
  bool Read(const std::string& key, bool required, std::string& text);

  std::ostream& out_;
  std::set<std::string> reported_;
};

// The tables every family is checked against (null: missing, already reported).
struct Tables {
  TablePtr<TXTData::TItems> items;
  TablePtr<TXTData::TSounds> sounds;
  TablePtr<TXTData::TVideos> videos;
  TablePtr<TXTData::TBalls> balls;
  TablePtr<TXTData::TLevels> levels;
  TablePtr<TXTData::TObstacle> obstacles;
  TablePtr<TXTData::TRockData> rocks;
  TablePtr<TXTData::THitScore> hits;
  TablePtr<TXTData::TScoreStar> stars;
  TablePtr<TXTData::TSystem> system;
  TablePtr<TXTData::TTreeLevelPos> tree;
  TablePtr<TXTData::TChest> chests;
  TablePtr<TXTData::TShop> shop;
  TablePtr<TXTData::TShopIcon> shopIcons;
  TablePtr<TXTData::TCommodits> commodits;
  TablePtr<TXTData::TBuilds> builds;

  static Tables Read(Checker& c);
  bool HasItem(int32_t id) const { return items && items->Find(id); }
  // A problem when the item table is there and has no row `id`.
  void NeedItem(Checker& c, int32_t id, const std::string& who) const;
};

// The families, in the order the check runs them.
void CheckItems(Checker& c, const Tables& t);   // items, buildings, their templates
void CheckSounds(Checker& c, const Tables& t);  // the ids the code plays, their clips
void CheckRules(Checker& c, const Tables& t);   // balls, hit scores, star thresholds, system
void CheckShop(Checker& c, const Tables& t);    // chests, shop, shop icons, commodities
void CheckMap(Checker& c, const Tables& t);     // level-map positions
void CheckLevels(Checker& c, const Tables& t);  // levels, their layouts, scenes and draws
void CheckSprites(Checker& c, const Tables& t); // sprites views and items name
void CheckViews(Checker& c);                    // views and scenes the code opens by name
void CheckFiles(Checker& c);                    // every asset file, decoded by its kind

// "a_b;c_d" pairs; false on a malformed pair.
bool Pairs(const std::string& text, std::vector<std::pair<int32_t, int32_t>>& out);
// "a_b_c" integers (empty is none); false on a malformed one.
bool Ints(const std::string& text, std::vector<int32_t>& out);
// The scene "Scenes/<name>" exists and has an object at each path; a scene that
// does not parse is reported with the files.
void NeedScenePaths(Checker& c, const std::string& name, std::initializer_list<const char*> paths);
// The file behind the catalogue key exists; otherwise a problem naming `who`.
// (What is in it is checked once, with every file of its kind.)
void NeedFile(Checker& c, const std::string& key, const std::string& who);

// ---------------------------------------------------------------- Table

template <class T>
TablePtr<T> Checker::Table(const std::string& key, bool required) {
  using namespace Utils::Tables;
  std::string text;
  if (!Read(key, required, text)) return nullptr;
  const auto& fields = T::Fields();
  auto table = std::make_shared<TXTTable<T>>();
  for (const RawRow& raw : RawRows(key, text)) {
    auto row = std::make_shared<T>();
    bool clean = true;
    const std::string at = key + " row " + std::to_string(raw.id);
    if (raw.cells.size() < fields.size()) {
      std::string missing;
      for (size_t j = raw.cells.size(); j < fields.size(); ++j) missing += std::string(missing.empty() ? "" : ", ") + fields[j].name;
      Problem(at + ": " + std::to_string(raw.cells.size()) + " cells, " + std::to_string(fields.size()) + " needed (no " +
              missing + ")");
      clean = false;
    }
    for (size_t j = 0; j < fields.size() && j < raw.cells.size(); ++j) {
      std::string why;
      if (detail::Convert<T>(fields[j].member, *row, raw.cells[j], why)) continue;
      Problem(at + ": " + fields[j].name + " (" + TXTData::FieldTypeName(fields[j]) + ") " + why);
      clean = false;
    }
    table->byId.emplace(raw.id, row);
    if (clean) table->rows.push_back(std::move(row));
  }
  if (table->byId.empty()) Problem(key + ": no rows");
  return table;
}

}  // namespace game::content
