#pragma once
// The level map: a tree cut into segments, of which only three objects exist. While
// the player scrolls, the segment leaving one end moves to the other end and is
// renumbered and refilled. Each segment holds a row of level buttons (passed with
// their stars, current, locked with a hint); a marker sits on the player's level and
// the stars just won fly in to their level's button. Tapping an unlocked level plays it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressMgr.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "Frame/ui/widgets/M_Widgets.h"
#include "engine/anim/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"

namespace game {

// One button of a segment.
class LevelBtn {
 public:
  static constexpr int32_t m_EveryStarCount = 3;
  static constexpr std::string_view kTemplate = "Assets/AAAssets/Views/LevelTree/LevelBtn.prefab";

  LevelBtn(tt::Transform* levels, int32_t index);
  ~LevelBtn();
  LevelBtn(const LevelBtn&) = delete;
  LevelBtn& operator=(const LevelBtn&) = delete;

  int32_t ID = 0;     // its segment
  int32_t Index = 0;  // 0-based within the segment
  tt::Ref<tt::RectTransform> m_Rect;
  tt::Vector2 cachePos{};
  bool ModelReady = false;
  tt::Ref<tt::Image> m_Guo;
  tt::Ref<tt::GameObject> m_Hua;
  tt::Ref<tt::Animator> m_HuaAnim;
  tt::Ref<tt::Image> Tips, TipsContent;
  tt::Ref<tt::Text> m_Level;
  tt::Ref<tt::Transform> Stars;

  // The level this button shows.
  int32_t Level() const;
  void SetPos(tt::Vector2 pos);
  // The stars the passed-level picture shows (its animator's "level").
  int32_t ShownStars() const;
  void ShowStars(int32_t stars);

 private:
  void Arrived(tt::GameObject* go);
  tt::Ref<tt::Transform> levels_;
  Utils::Address::AddressGObjPtr obj_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// One segment: a piece of trunk, its own drifting cloud and its buttons.
class LevelTree {
 public:
  static constexpr float m_RightX = 960;
  static constexpr float m_MoveSpeed = 0.03f;
  static constexpr std::string_view kTemplate = "Assets/AAAssets/Views/LevelTree/LevelTreeItem.prefab";

  LevelTree(tt::Transform* content, int32_t id);
  ~LevelTree();
  LevelTree(const LevelTree&) = delete;
  LevelTree& operator=(const LevelTree&) = delete;

  int32_t ID = 0;
  tt::Ref<tt::RectTransform> m_Root;
  tt::Ref<tt::Image> m_Tree;
  tt::Ref<tt::RectTransform> m_TopCloud;
  tt::Ref<tt::Transform> Levels;
  std::vector<std::unique_ptr<LevelBtn>> m_Levels;
  bool ModelOK = false;

  // The buttons exist and have all arrived.
  bool Ready() const;
  void UpdatePos();
  // Numbers, places, trunk, pictures and hints for the player's level `current`;
  // `held` is a level whose stars are flying in (it shows only those arrived).
  void UpdateData(int32_t current, int32_t held = 0, int32_t heldStars = 0);
  void DriftCloud(float ms);
  // The button showing `level` on the picture, or null.
  LevelBtn* Find(int32_t level) const;

 private:
  void Arrived(tt::GameObject* go);
  void UpdateLevelBG(LevelBtn& btn, int32_t current, int32_t held, int32_t heldStars);
  void UpdateLevelTips(LevelBtn& btn, int32_t current);
  tt::Ref<tt::Transform> content_;
  Utils::Address::AddressGObjPtr obj_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class LevelView : public ViewBase {
 public:
  static constexpr int32_t m_TreeCount = 3;
  static constexpr float TreeHeight = 2348;
  static constexpr int32_t flyStarCount = 3;
  static constexpr float m_HeadMoveTime = 1.5f;
  static constexpr float m_RightX = 960;
  static constexpr float m_MoveSpeed = 0.03f;
  static constexpr tt::Vector2 Pos{0, 130};
  // The highest level a button plays; the map scrolls up to it.
  static constexpr int32_t kMaxLevel = 200;

  std::string _path() const override { return "LevelTree/LevelView"; }
  tt::Transform* _root() const override { return CommonRoot::SecondUIRoot.get(); }
  UIView _UIType() const override { return UIView::LevelView; }
  void InitCommponent() override;

  // Element 0 has the lowest segment number, element 2 the highest.
  std::array<std::unique_ptr<LevelTree>, m_TreeCount> m_LevelTrees;
  M_ScrollRect* m_ScrollView = nullptr;
  tt::RectTransform* m_Content = nullptr;
  tt::RectTransform* m_Cloud = nullptr;
  tt::RectTransform* m_Head = nullptr;
  std::array<tt::RectTransform*, flyStarCount> m_FlyStar{};
  int32_t m_NeedFlyCount = 0;
  int32_t _index = 0;
  bool NeedUpdate = true;
  bool FlyHead = false;
  bool FirstFly = true;
  bool ModelAllReady = false;

  float m_ContentY() const;
  void SetContentY(float y);

  // Renumbers the segments around the player's level (saved progress) and asks
  // for a refresh, the marker and the centring.
  void Jump(int32_t playerLevel, int32_t lastPlayed);
  void Update(float ms);
  void Fly(int32_t levelID, int32_t star);
  void ShowStarEveryOne(int32_t levelID, int32_t star);
  tt::RectTransform* GetFlyTarget(int32_t levelID) const;
  // Stops the fly-in (close, dispose): the stars hide and dragging is allowed.
  void StopFly();
  bool Flying() const { return flyLevel_ != 0; }
  // The highest value element 0's segment number may take while scrolling up.
  int32_t UpperSegment() const;
  int32_t PlayerLevel() const { return player_; }

 private:
  void Scroll();
  void Recycle(bool up);
  void PlaceTrees();
  void RefreshAll();
  void SetHeadPos();
  void JumpMiddlePos();
  void OpenFlower();
  tt::Vector2 InView(const tt::Transform* t) const;
  int32_t player_ = 1;
  int32_t lastPlayed_ = 0;
  int32_t flyLevel_ = 0;  // the level whose stars are flying in, 0 when none
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class LevelViewCtrl : public ViewCtrl {
 public:
  explicit LevelViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::LevelView; }
  std::vector<uint16_t> msgIds() const override { return {LevelViewMes::ClickLevel, LevelViewMes::CloseClick}; }
  // [0] stars just earned (0 for none), [1] the level they were earned in (the
  // level logic's level when absent).
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CloseFrom(const tt::Objects& data) override;
  void DisposeFrom(const tt::Objects& data) override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  LevelView* _View() const { return ViewAs<LevelView>(); }

  int32_t m_FlyStar = 0;
  bool m_FlyStarBool = false;

 private:
  void ClickLevel(int32_t level);
  int32_t flyLevel_ = 0;
  float flyWait_ = 0;
  const LevelContext& context_;
};

}  // namespace game
