#pragma once
// The four props, what each is made of (item, pool, marker, reach, timing, sound)
// and the texts and one-time guide markers that go with props and items.
#include <array>
#include <cstdint>

#include "Frame/pools/PoolType.h"

namespace game {

enum class PropType : int32_t { HammerProp = 0, DrumProp = 1, GlovesProp = 2, MagicProp = 3 };
inline constexpr int32_t kPropTypeCount = 4;

// How a prop picks what it hits around the aimed point.
enum class PropReach : int32_t {
  Point,       // a sphere of the reach's radius around the point
  Vertical,    // a box of the reach's half size swept down from high above the point
  Horizontal,  // a box of the reach's half size swept right from the board's left
};

struct PropKind {
  PropType type;
  ::PoolType pool;
  int32_t itemId;    // the save's stock and the prop's model: the pool type + 970
  int32_t markerId;  // the aiming marker's model
  float markerRotationZ;
  PropReach reach;
  float activeMs;     // from the hit button to the strike
  float waitResetMs;  // from the strike to the prop's return
  int32_t sound;
  int32_t logCode;     // the prop's code in the server's prop record
  const char* sprite;  // its icon in the "Atlas_GameRun" atlas
  float showScale;     // the model's size over the board
};

inline constexpr float kPropReach = 0.5f;       // radius or half size of every selection
inline constexpr float kPropSweep = 100;        // how far a line's box is swept
inline constexpr float kPropLineHeight = 20;    // where the drum's sweep starts
inline constexpr float kPropLineLeft = -10;     // where the gloves' sweep starts
inline constexpr int32_t kPropMarkerPoint = 13004;  // also the marker of any other type

inline constexpr std::array<PropKind, kPropTypeCount> kPropKinds = {{
    {PropType::HammerProp, ::PoolType::HammerProp, 13000, 13004, 0, PropReach::Point, 1500, 800, 30027, 1, "Hammer",
     1.3f},
    {PropType::DrumProp, ::PoolType::DrumProp, 13001, 13005, 90, PropReach::Vertical, 2200, 800, 30025, 3, "Drum",
     1.4f},
    {PropType::GlovesProp, ::PoolType::GlovesProp, 13002, 13005, 0, PropReach::Horizontal, 1100, 200, 30026, 2,
     "Gloves", 1.6f},
    {PropType::MagicProp, ::PoolType::MagicProp, 13003, 13006, 0, PropReach::Point, 1600, 800, 30028, 4,
     "MagicWand", 1.4f},
}};

// The kind of a prop type; null outside the enum.
inline const PropKind* KindOf(PropType type) {
  const auto i = static_cast<int32_t>(type);
  return i >= 0 && i < kPropTypeCount ? &kPropKinds[static_cast<size_t>(i)] : nullptr;
}

// Display names and descriptions of the props and the pre-level items, and the
// guide ids the HUD, the chest and the tutorials keep as one-time markers in the
// props store.
struct PropInfo {
  static constexpr const char* MagicName = "魔法棒";
  static constexpr const char* MagicInfo = "这个魔法棒可以升级任何球!";
  static constexpr const char* HammerName = "锤子";
  static constexpr const char* HammerInfo = "一个简单但超级有用的工具,摧毁任何东西!  ";
  static constexpr const char* GlovesName = "拳套";
  static constexpr const char* GlovesInfo = "这只手套能摧毁水平线上的任何东西  ";
  static constexpr const char* DrumName = "战鼓";
  static constexpr const char* DrumInfo = "破坏垂直线上的障碍物!";
  static constexpr const char* RocketName = "火箭";
  static constexpr const char* RocketInfo = "火箭会飞起来并找到一个障碍去摧毁";
  static constexpr const char* DynamiteName = "炸弹";
  static constexpr const char* DynamiteInfo = "炸弹会破坏并推动周围的障碍";
  static constexpr const char* BottleName = "瓶子";
  static constexpr const char* BottleInfo = "打破瓶子升级所有和瓶子里相同数字的球";
  static constexpr const char* StarName = "星星";
  static constexpr const char* StarInfo = "星星可以升级周围的所有球";

  static constexpr int32_t GuideId_Energy = 90005;
  static constexpr int32_t GuideId_Rocket = 90006;
  static constexpr int32_t GuideId_Star = 90007;
  static constexpr int32_t GuideId_Bottle = 90008;
  static constexpr int32_t GuideId_BoxFull = 90009;
  static constexpr int32_t GuideId_SpecialBall = 90010;

  // A prop's name and description; empty texts outside the enum.
  static const char* NameOf(PropType type);
  static const char* InfoOf(PropType type);
};

}  // namespace game
