/*
 * Holds the key patterns and turns them into full keys. Format builds a new string at each call,
 * while Key looks the result up in a table shared by its two overloads. The constants are views of
 * literals, so they cost nothing to pass around.
 */
#pragma once
// Asset keys. "{0}" is replaced by a name; templates end in ".prefab", scenes in
// ".scene", atlases in ".spriteatlas", materials in ".mat".
#include <string>
#include <string_view>

namespace Utils::Address {

struct AddressAssetPath {
  // The name may carry folders: "Maps/Scene_12" gives
  // "Assets/AAAssets/Scenes/Maps/Scene_12.scene".
  static constexpr std::string_view ScenePathHead = "Assets/AAAssets/Scenes/{0}.scene";
  static constexpr std::string_view PrefabPathHead = "Assets/AAAssets/Prefabs/{0}.prefab";
  static constexpr std::string_view ViewPathHead = "Assets/AAAssets/Views/{0}.prefab";
  static constexpr std::string_view EffectPath = "Assets/AAAssets/Prefabs/VFX/{0}.prefab";
  // Has no placeholder, so it comes out unchanged whatever name is given.
  static constexpr std::string_view GetEnergyPath = "Assets/AAAssets/Prefabs/VFX/eff_getEnergy.prefab";
  static constexpr std::string_view SpriteAtlas = "Assets/AAAssets/Atlas/{0}.spriteatlas";
  static constexpr std::string_view NumberMat = "Assets/AAAssets/Materials/{0}.mat";
  static constexpr std::string_view NumberTexture = "Assets/AAAssets/Pngs/Numbers/{0}.png";
  static constexpr std::string_view HelpBallHead = "Assets/AAAssets/Prefabs/HelpBall/{0}.prefab";
  static constexpr std::string_view HelpBallOfValue = "Assets/AAAssets/Prefabs/HelpBall/Ball_{0}.prefab";
  static constexpr std::string_view BallPath = "Assets/AAAssets/Prefabs/Balls/Ball.prefab";
  static constexpr std::string_view SpecialBallPath = "Assets/AAAssets/Prefabs/Specials/{0}.prefab";
  // The name follows the stem directly, without a separator: 64 gives "eff_balltrail64.prefab".
  static constexpr std::string_view BallTrailRenderPath = "Assets/AAAssets/Prefabs/Balls/eff_balltrail{0}.prefab";
  static constexpr std::string_view BallNumberPath = "Assets/AAAssets/Prefabs/BallNumber/ballNumber_{0}.prefab";
  static constexpr std::string_view GiftPath = "Assets/AAAssets/Views/UI/GiftPanel/{0}.prefab";
  static constexpr std::string_view SoundAssetPath = "Assets/AAAssets/Sounds/{0}.wav";
  // Videos share the Sounds folder with the .wav files; only the ending tells the two patterns
  // apart.
  static constexpr std::string_view VideoAssetPath = "Assets/AAAssets/Sounds/{0}.MP4";

  // Table keys (read through "Assets/AAAssets/DataTables/{0}.txt").
  static constexpr std::string_view ItemPath = "Tables/Items";
  static constexpr std::string_view SoundsPath = "Tables/Sounds";
  static constexpr std::string_view VideosPath = "Tables/Videos";
  static constexpr std::string_view BallsPath = "Tables/Balls";
  static constexpr std::string_view LevelsPath = "Tables/Levels";
  static constexpr std::string_view ObstaclesPath = "Tables/Obstacles";
  static constexpr std::string_view RocksPath = "Tables/Rocks";
  static constexpr std::string_view HitScorePath = "Tables/HitScore";
  static constexpr std::string_view ScoreStarPath = "Tables/ScoreStar";
  static constexpr std::string_view SystemPath = "Tables/System";
  static constexpr std::string_view ChestPath = "Tables/Chest";
  static constexpr std::string_view ShopPath = "Tables/Shop";
  static constexpr std::string_view ShopIconPath = "Tables/ShopIcon";
  static constexpr std::string_view CommoditPath = "Tables/Commodit";
  static constexpr std::string_view BuildsPath = "Tables/Builds";
  static constexpr std::string_view LogDataPath = "Tables/LogData";
  static constexpr std::string_view TreeLevelPos = "Tables/TreeLevelPos";
  // Takes two steps: 12 gives "MapDataTables/DLevel_12", and that result is the name for the
  // DataTables pattern above.
  static constexpr std::string_view LevelPosHead = "MapDataTables/DLevel_{0}";

  // `pattern` with every "{0}" replaced by `name`.
  static std::string Format(std::string_view pattern, std::string_view name);
  // Writes the number in plain decimal, without padding and with a minus sign when negative. It
  // builds a temporary string for the digits besides the result.
  static std::string Format(std::string_view pattern, long long number) { return Format(pattern, std::to_string(number)); }
  // The same key, formatted on its first use and kept for the process (main
  // thread), so the per-ball and per-sound paths build no string once warm.
  static const std::string& Key(std::string_view pattern, std::string_view name);
  // The digits are written to a stack buffer and looked up as text, so 64 and "64" with one
  // pattern share one entry. Distinct names each add an entry that stays, so use Format for names
  // that rarely repeat.
  static const std::string& Key(std::string_view pattern, long long number);
};

}  // namespace Utils::Address
