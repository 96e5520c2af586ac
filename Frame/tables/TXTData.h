/*
 * Gives generic table-reading code what it needs to know about a row type at compile time: a type
 * name, a key to find the table by, and a list of typed pointers to members. The key of a fixed
 * table is a constant in its struct, while level layouts get theirs from LevelPosKey, one table
 * per level. A reader walks Fields(), visits the variant in each entry to learn the target type,
 * and writes through the member pointer into a row object. Changing a struct's columns means
 * changing its list in the source file as well.
 */
#pragma once
// Row types of the content tables, one per table. Fields are in column order; each
// type lists its fields (name and member) so the reader can fill cell i into field
// i and name the field when a cell does not convert.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace TXTData {

// Describes one column of row type T. The variant limits members to five types: a pointer to a
// member of another type, such as bool, matches no alternative and fails to compile. Supporting a
// new type means extending both this variant and the names in FieldTypeName.
template <class T>
struct Field {
  using Member = std::variant<int32_t T::*, float T::*, tt::Vector3 T::*, tt::Color T::*, std::string T::*>;
  // Not owned. The lists pass string literals, which last for the whole program; a pointer into a
  // temporary string would dangle, because the lists live until exit.
  const char* name;
  // Holds which member to fill, not a value, so it needs a row object to be applied to, as in
  // row.*ptr.
  Member member;
};

// "int", "float", "Vector3", "Color" or "string": the type named in conversion errors.
template <class T>
const char* FieldTypeName(const Field<T>& f) {
  // Must keep the same order as the alternatives of Field::Member, since the variant's index picks
  // the name. An entry for TLevelPos::Pos holds the third alternative, index 2, and so yields
  // "Vector3". Reordering one side alone would report wrong types.
  static constexpr const char* kNames[] = {"int", "float", "Vector3", "Color", "string"};
  return kNames[f.member.index()];
}

// Shows the shape that the row types share: data members with defaults, then static constants and
// Fields(). The statics take no space in a row, and numeric members start at 0, so a row that has
// not been filled has defined numbers and empty strings.
struct TItems {
  int32_t id = 0;
  int32_t Type = 0;
  std::string AssetPath;
  std::string SpritePath;
  static constexpr std::string_view TypeName = "TItems";
  static constexpr std::string_view TableKey = "Tables/Items";
  static const std::vector<Field<TItems>>& Fields();
};

struct TSounds {
  int32_t ID = 0;
  std::string AssetPath;
  static constexpr std::string_view TypeName = "TSounds";
  static constexpr std::string_view TableKey = "Tables/Sounds";
  static const std::vector<Field<TSounds>>& Fields();
};

struct TVideos {
  int32_t ID = 0;
  std::string AssetPath;
  static constexpr std::string_view TypeName = "TVideos";
  static constexpr std::string_view TableKey = "Tables/Videos";
  static const std::vector<Field<TVideos>>& Fields();
};

struct TBalls {
  int32_t ID = 0;
  int32_t Value = 0;
  float Scale = 0;
  float Mass = 0;
  float Force = 0;
  float BombRange = 0;
  float StarRange = 0;
  float MissileRange = 0;
  static constexpr std::string_view TypeName = "TBalls";
  static constexpr std::string_view TableKey = "Tables/Balls";
  static const std::vector<Field<TBalls>>& Fields();
};

// The goal, weight, RedayBall and LevelScale columns are kept as text, so a row carries them
// unparsed and code that needs numbers from them has to convert them itself.
struct TLevels {
  int32_t level = 0;
  int32_t SceneID = 0;
  int32_t step = 0;
  int32_t grade = 0;
  std::string goal_1;
  std::string goal_2;
  std::string CommonBallWeight;
  std::string SpecialBallWeight;
  std::string HoleIDWeight;
  std::string HoleValueWeight;
  std::string RedayBall;
  std::string LevelScale;
  int32_t Type = 0;
  std::string Icon;
  static constexpr std::string_view TypeName = "TLevels";
  static constexpr std::string_view TableKey = "Tables/Levels";
  static const std::vector<Field<TLevels>>& Fields();
};

// The one row type here without a TableKey, because its rows are spread over one table per level.
// Generic code that reads T::TableKey will not compile for it; the key has to come from
// LevelPosKey.
struct TLevelPos {
  int32_t Index = 0;
  int32_t ID = 0;
  int32_t HP = 0;
  int32_t ObstacleType = 0;
  tt::Vector3 Pos;
  tt::Vector3 Euler;
  std::string Relevance;
  static constexpr std::string_view TypeName = "TLevelPos";
  static const std::vector<Field<TLevelPos>>& Fields();
};

struct TObstacle {
  int32_t ID = 0;
  int32_t Type = 0;
  int32_t HP = 0;
  static constexpr std::string_view TypeName = "TObstacle";
  static constexpr std::string_view TableKey = "Tables/Obstacles";
  static const std::vector<Field<TObstacle>>& Fields();
};

struct TRockData {
  int32_t ID = 0;
  int32_t HP = 0;
  float Mass = 0;
  float Scale = 0;
  static constexpr std::string_view TypeName = "TRockData";
  static constexpr std::string_view TableKey = "Tables/Rocks";
  static const std::vector<Field<TRockData>>& Fields();
};

struct THitScore {
  int32_t ID = 0;
  int32_t DoubleHit = 0;
  int32_t GetScore = 0;
  static constexpr std::string_view TypeName = "THitScore";
  static constexpr std::string_view TableKey = "Tables/HitScore";
  static const std::vector<Field<THitScore>>& Fields();
};

// The thresholds are floats, unlike the integer columns of THitScore, so fractional values survive
// loading.
struct TScoreStar {
  int32_t ID = 0;
  float OneStar = 0;
  float TwoStar = 0;
  float ThreeStar = 0;
  static constexpr std::string_view TypeName = "TScoreStar";
  static constexpr std::string_view TableKey = "Tables/ScoreStar";
  static const std::vector<Field<TScoreStar>>& Fields();
};

struct TSystem {
  int32_t ID = 0;
  int32_t NoReady = 0;
  int32_t FinalyBallLevel = 0;
  static constexpr std::string_view TypeName = "TSystem";
  static constexpr std::string_view TableKey = "Tables/System";
  static const std::vector<Field<TSystem>>& Fields();
};

struct TTreeLevelPos {
  int32_t ID = 0;
  std::string FirstLevelPos;
  std::string OtherLevelPos;
  static constexpr std::string_view TypeName = "TTreeLevelPos";
  static constexpr std::string_view TableKey = "Tables/TreeLevelPos";
  static const std::vector<Field<TTreeLevelPos>>& Fields();
};

struct TChest {
  int32_t ID = 0;
  std::string Award;
  static constexpr std::string_view TypeName = "TChest";
  static constexpr std::string_view TableKey = "Tables/Chest";
  static const std::vector<Field<TChest>>& Fields();
};

// Price is a float here but an int32_t in TCommodits, so code handling both must not assume one
// numeric type.
struct TShop {
  int32_t ID = 0;
  std::string Name;
  int32_t Type = 0;
  std::string Content;
  float Price = 0;
  static constexpr std::string_view TypeName = "TShop";
  static constexpr std::string_view TableKey = "Tables/Shop";
  static const std::vector<Field<TShop>>& Fields();
};

struct TShopIcon {
  int32_t ID = 0;
  std::string IconName;
  static constexpr std::string_view TypeName = "TShopIcon";
  static constexpr std::string_view TableKey = "Tables/ShopIcon";
  static const std::vector<Field<TShopIcon>>& Fields();
};

struct TCommodits {
  int32_t ID = 0;
  std::string Name;
  std::string IconPath;
  int32_t Price = 0;
  static constexpr std::string_view TypeName = "TCommodits";
  // The key is not derived from the struct name: it reads "Commodit", without the final s. It is a
  // lookup string, so it has to change together with the table's own key.
  static constexpr std::string_view TableKey = "Tables/Commodit";
  static const std::vector<Field<TCommodits>>& Fields();
};

// Type is a string here, whereas TItems, which has a similar layout, stores its Type as an
// integer; the two cannot be compared directly.
struct TBuilds {
  int32_t id = 0;
  std::string Type;
  std::string AssetPath;
  static constexpr std::string_view TypeName = "TBuilds";
  static constexpr std::string_view TableKey = "Tables/Builds";
  static const std::vector<Field<TBuilds>>& Fields();
};

struct TLogData {
  int32_t id = 0;
  std::string Des;
  static constexpr std::string_view TypeName = "TLogData";
  static constexpr std::string_view TableKey = "Tables/LogData";
  static const std::vector<Field<TLogData>>& Fields();
};

// Key of a level's obstacle layout table: "MapDataTables/DLevel_" + level id.
std::string LevelPosKey(int32_t level);

}  // namespace TXTData
