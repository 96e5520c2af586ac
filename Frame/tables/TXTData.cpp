/*
 * Builds the column lists that tie table cells to struct members, plus the key for per-level
 * layout tables. Each Fields() pairs a column name with a pointer to member, so one generic reader
 * can fill any of the row types without code written for that type. Position in the list decides
 * which cell a member receives; the declaration order inside the struct has no influence. The
 * lists are constants shared by all callers, and no row data is held here.
 */
#include "Frame/tables/TXTData.h"

namespace TXTData {

const std::vector<Field<TItems>>& TItems::Fields() {
  // A function-local static is built once, on the first call, and the language makes that
  // initialisation thread-safe. Code that runs during static initialisation in another source file
  // can therefore call this without meeting a vector that is not yet constructed.
  static const std::vector<Field<TItems>> kFields = {
      {"id", &TItems::id},
      {"Type", &TItems::Type},
      {"AssetPath", &TItems::AssetPath},
      {"SpritePath", &TItems::SpritePath}};
  // The vector is const and lives until static destruction at exit, so callers may keep the
  // reference or pointers to its elements; nothing reallocates them.
  return kFields;
}

const std::vector<Field<TSounds>>& TSounds::Fields() {
  static const std::vector<Field<TSounds>> kFields = {
      {"ID", &TSounds::ID},
      {"AssetPath", &TSounds::AssetPath}};
  return kFields;
}

const std::vector<Field<TVideos>>& TVideos::Fields() {
  static const std::vector<Field<TVideos>> kFields = {
      {"ID", &TVideos::ID},
      {"AssetPath", &TVideos::AssetPath}};
  return kFields;
}

const std::vector<Field<TBalls>>& TBalls::Fields() {
  // Entries 2 to 7, counting from zero, are all floats. Swapping two of them still compiles and
  // every cell still converts, so the values would land in the wrong members without an error;
  // StarRange, for instance, must stay at entry 6.
  static const std::vector<Field<TBalls>> kFields = {
      {"ID", &TBalls::ID},
      {"Value", &TBalls::Value},
      {"Scale", &TBalls::Scale},
      {"Mass", &TBalls::Mass},
      {"Force", &TBalls::Force},
      {"BombRange", &TBalls::BombRange},
      {"StarRange", &TBalls::StarRange},
      {"MissileRange", &TBalls::MissileRange}};
  return kFields;
}

const std::vector<Field<TLevels>>& TLevels::Fields() {
  // Entries 4 to 11, goal_1 to LevelScale, are strings, and Type at entry 12 returns to int.
  // Leaving out one of the strings would shift Type and Icon one cell to the left, so a new column
  // has to be added here at its exact table position.
  static const std::vector<Field<TLevels>> kFields = {
      {"level", &TLevels::level},
      {"SceneID", &TLevels::SceneID},
      {"step", &TLevels::step},
      {"grade", &TLevels::grade},
      {"goal_1", &TLevels::goal_1},
      {"goal_2", &TLevels::goal_2},
      {"CommonBallWeight", &TLevels::CommonBallWeight},
      {"SpecialBallWeight", &TLevels::SpecialBallWeight},
      {"HoleIDWeight", &TLevels::HoleIDWeight},
      {"HoleValueWeight", &TLevels::HoleValueWeight},
      {"RedayBall", &TLevels::RedayBall},
      {"LevelScale", &TLevels::LevelScale},
      {"Type", &TLevels::Type},
      {"Icon", &TLevels::Icon}};
  return kFields;
}

const std::vector<Field<TLevelPos>>& TLevelPos::Fields() {
  // Pos and Euler are single entries, 4 and 5, so one cell supplies a whole vector rather than one
  // cell per component.
  static const std::vector<Field<TLevelPos>> kFields = {
      {"Index", &TLevelPos::Index},
      {"ID", &TLevelPos::ID},
      {"HP", &TLevelPos::HP},
      {"ObstacleType", &TLevelPos::ObstacleType},
      {"Pos", &TLevelPos::Pos},
      {"Euler", &TLevelPos::Euler},
      {"Relevance", &TLevelPos::Relevance}};
  return kFields;
}

const std::vector<Field<TObstacle>>& TObstacle::Fields() {
  static const std::vector<Field<TObstacle>> kFields = {
      {"ID", &TObstacle::ID},
      {"Type", &TObstacle::Type},
      {"HP", &TObstacle::HP}};
  return kFields;
}

const std::vector<Field<TRockData>>& TRockData::Fields() {
  static const std::vector<Field<TRockData>> kFields = {
      {"ID", &TRockData::ID},
      {"HP", &TRockData::HP},
      {"Mass", &TRockData::Mass},
      {"Scale", &TRockData::Scale}};
  return kFields;
}

const std::vector<Field<THitScore>>& THitScore::Fields() {
  static const std::vector<Field<THitScore>> kFields = {
      {"ID", &THitScore::ID},
      {"DoubleHit", &THitScore::DoubleHit},
      {"GetScore", &THitScore::GetScore}};
  return kFields;
}

const std::vector<Field<TScoreStar>>& TScoreStar::Fields() {
  static const std::vector<Field<TScoreStar>> kFields = {
      {"ID", &TScoreStar::ID},
      {"OneStar", &TScoreStar::OneStar},
      {"TwoStar", &TScoreStar::TwoStar},
      {"ThreeStar", &TScoreStar::ThreeStar}};
  return kFields;
}

const std::vector<Field<TSystem>>& TSystem::Fields() {
  static const std::vector<Field<TSystem>> kFields = {
      {"ID", &TSystem::ID},
      {"NoReady", &TSystem::NoReady},
      {"FinalyBallLevel", &TSystem::FinalyBallLevel}};
  return kFields;
}

const std::vector<Field<TTreeLevelPos>>& TTreeLevelPos::Fields() {
  static const std::vector<Field<TTreeLevelPos>> kFields = {
      {"ID", &TTreeLevelPos::ID},
      {"FirstLevelPos", &TTreeLevelPos::FirstLevelPos},
      {"OtherLevelPos", &TTreeLevelPos::OtherLevelPos}};
  return kFields;
}

const std::vector<Field<TChest>>& TChest::Fields() {
  static const std::vector<Field<TChest>> kFields = {
      {"ID", &TChest::ID},
      {"Award", &TChest::Award}};
  return kFields;
}

const std::vector<Field<TShop>>& TShop::Fields() {
  // Content sits between Type and Price, so the list goes int, string, int, string, float.
  static const std::vector<Field<TShop>> kFields = {
      {"ID", &TShop::ID},
      {"Name", &TShop::Name},
      {"Type", &TShop::Type},
      {"Content", &TShop::Content},
      {"Price", &TShop::Price}};
  return kFields;
}

const std::vector<Field<TShopIcon>>& TShopIcon::Fields() {
  static const std::vector<Field<TShopIcon>> kFields = {
      {"ID", &TShopIcon::ID},
      {"IconName", &TShopIcon::IconName}};
  return kFields;
}

const std::vector<Field<TCommodits>>& TCommodits::Fields() {
  static const std::vector<Field<TCommodits>> kFields = {
      {"ID", &TCommodits::ID},
      {"Name", &TCommodits::Name},
      {"IconPath", &TCommodits::IconPath},
      {"Price", &TCommodits::Price}};
  return kFields;
}

const std::vector<Field<TBuilds>>& TBuilds::Fields() {
  static const std::vector<Field<TBuilds>> kFields = {
      {"id", &TBuilds::id},
      {"Type", &TBuilds::Type},
      {"AssetPath", &TBuilds::AssetPath}};
  return kFields;
}

const std::vector<Field<TLogData>>& TLogData::Fields() {
  static const std::vector<Field<TLogData>> kFields = {
      {"id", &TLogData::id},
      {"Des", &TLogData::Des}};
  return kFields;
}

// The number is written in plain decimal without padding, so level 7 gives
// "MapDataTables/DLevel_7" and level 12 gives "MapDataTables/DLevel_12". The level is not
// range-checked: a negative value simply puts its minus sign into the key.
std::string LevelPosKey(int32_t level) { return "MapDataTables/DLevel_" + std::to_string(level); }

}  // namespace TXTData
