#pragma once
// Every message id in the game. Each screen has its own enum and the ranges are laid
// out one after another so that no two ids collide; the values are a contract with
// the views and controllers, written out by hand on purpose (the ranges do not follow
// one rule). `None` and `Max` are range markers, never registered or posted.
//
// Each enum is an unscoped 32-bit enum inside a namespace of the screen's name, so
// `MainMes::PlayGame` reads like the original and converts to the 16-bit id that the
// bus takes without a cast.
#include <cstdint>

namespace RefeshMes {
enum Enum : int32_t { RefeshGold = 0, RefeshTime = 1, RefeshHeart = 2, Max = 3 };
}
namespace GMMes {
enum Enum : int32_t {
  None = 4, Close = 5, OpenLog = 6, AddLevel = 7, CloseFPS = 8, ClearData = 9,
  AddGold = 10, ReduceGold = 11, AI = 12, Max = 13
};
}
namespace MainMes {
enum Enum : int32_t {
  None = 14, goldClick = 15, setPanelClick = 16, ShopClick = 17, BuildClick = 18,
  RankClick = 19, PlayGame = 20, openTips = 21, addHeartClick = 22, RealName = 23,
  ShowTips = 24, CloseRealName = 25, Max = 26
};
}
namespace AccountMes {
enum Enum : int32_t { None = 27, ThreeReward = 28, OneReward = 29, Max = 30 };
}
namespace ReadyMes {
enum Enum : int32_t { None = 31, Ready = 32, Max = 33 };
}
namespace ShopMes {
enum Enum : int32_t {
  None = 34, CloseClick = 35, ChoseClick = 36, BuyClick = 37, ItemBGClick = 38,
  ChooseClick = 39, shopCloseClick = 40, Max = 41
};
}
namespace GameRunMes {
enum Enum : int32_t {
  None = 42, MouseDown = 43, MouseUp = 44, Drag = 45, SetBtnDown = 46, ExitClick = 47,
  HammerClick = 48, GlovesClick = 49, DrumClick = 50, MagicClick = 51, SoundClick = 52,
  QuakeClick = 53, SkipClick = 54, Max = 55
};
}
namespace RewardMes {
enum Enum : int32_t { None = 56, openClick = 57, getClick = 58, RestartClick = 59, Max = 60 };
}
namespace FailMes {
enum Enum : int32_t { None = 61, CloseClick = 62, RetryClick = 63, Max = 64 };
}
namespace WinMes {
enum Enum : int32_t { None = 65, GoBuildView = 66, Max = 67 };
}
namespace TipsMes {
enum Enum : int32_t { None = 68, BuyClick = 69, CloseClick = 70, Max = 71 };
}
namespace PropMes {
enum Enum : int32_t { None = 72, MouseDown = 73, MouseUP = 74, CloseClick = 75, HitClick = 76, Max = 77 };
}
namespace GoalsMes {
enum Enum : int32_t {
  None = 78, CloseClick = 79, FirstClick = 80, SecondClick = 81, ThreeClick = 82,
  FourClick = 83, PlayClick = 84, FaceBookClick = 85, Max = 86
};
}
namespace BuyItemMes {
enum Enum : int32_t { None = 87, CloseClick = 88, BuyClick = 89, Max = 90 };
}
namespace BuyPropMes {
enum Enum : int32_t { None = 91, CloseClick = 92, BuyClick = 93, Max = 94 };
}
namespace HeartMes {
enum Enum : int32_t { None = 95, CloseClick = 96, GetOneClick = 97, LoadingClick = 98, BuyClick = 99, Max = 100 };
}
// From here to BoxBarMes each None equals the previous Max.
namespace AddBallMes {
enum Enum : int32_t { None = 100, CloseClick = 101, BuyClick = 102, Max = 103 };
}
namespace BuyGoldMes {
enum Enum : int32_t { None = 103, BuyClick = 104, Max = 105 };
}
namespace SetMes {
enum Enum : int32_t {
  None = 105, CloseClick = 106, QuakeClick = 107, SoundClick = 108, RestoreClick = 109,
  FaceBookClick = 110, Max = 111
};
}
namespace QuitMes {
enum Enum : int32_t { None = 111, CloseClick = 112, RetryClick = 113, QuitClick = 114, Max = 115 };
}
namespace GuideMes {
enum Enum : int32_t { None = 115, ContinueClick = 116, UnlockClick = 117, Max = 118 };
}
namespace BoxBarMes {
enum Enum : int32_t { None = 118, BoxClick = 119, Max = 120 };
}
namespace LevelViewMes {
// OpenMap: the main screen's map button; CloseClick: the map's back button.
enum Enum : int32_t { None = 121, ClickLevel = 122, OpenMap = 123, CloseClick = 124, Max = 125 };
}
// The desktop stand-in for an ad's own close button.
namespace VideoMes {
enum Enum : int32_t { None = 125, CloseClick = 126, Max = 127 };
}
// Divider between view messages and the logic-side ids after it.
namespace GameLogicMes {
enum Enum : int32_t { Max = 10000 };
}
namespace UserMes {
enum Enum : int32_t { RefeshBlock = 10001, RefeshGold = 10002, Max = 10003 };
}
namespace BuildMes {
enum Enum : int32_t { Build = 10004, Max = 10005 };
}
namespace QuitAppMes {
enum Enum : int32_t { None = 10005, CloseClick = 10006, QuitClick = 10007, Max = 10008 };
}

// The 16-bit id of any message enum value (for places that want the cast spelled out).
template <class E>
constexpr uint16_t MsgId(E e) {
  return static_cast<uint16_t>(e);
}
