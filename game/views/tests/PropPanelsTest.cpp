#include <gtest/gtest.h>

#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Json.h"
#include "engine/scene/Camera.h"
#include "game/rules/ItemType.h"
#include "game/views/BuyViews.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsView.h"
#include "game/views/PropView.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {
namespace views_test {
namespace {

// ---------------- purchases ----------------

struct BuyCase {
  const char* name;
  bool prop;  // the prop shop, else the item shop
  int32_t id;
  const char* record;
  // The `propid` expected in the queued record.
  int32_t code;
};
// The codes do not follow the ids: 11003 is recorded as 4 and 11004 as 3, and likewise 13001 as 3
// and 13002 as 2. Order matters too, since the too-little-gold test picks rows 0 and 4 to get one
// item and one prop.
const BuyCase kBuyCases[] = {
    {"dynamite", false, 11001, "Req_PropWarPrepare", 1}, {"rocket", false, 11002, "Req_PropWarPrepare", 2},
    {"star", false, 11003, "Req_PropWarPrepare", 4},     {"bottle", false, 11004, "Req_PropWarPrepare", 3},
    {"hammer", true, 13000, "Req_PropWar", 1},           {"drum", true, 13001, "Req_PropWar", 3},
    {"gloves", true, 13002, "Req_PropWar", 2},           {"wand", true, 13003, "Req_PropWar", 4},
};

class BuyTest : public ViewsTest {
 protected:
  // Opens the shop of `c` as its caller does: the item or prop asked for set first.
  BuyPanel* Open(const BuyCase& c) {
    if (c.prop) {
      stand.propType = c.id - 13000;
      UIManager<BuyPropViewCtrl>::OpenFrom();
    } else {
      prepare.SetPrePareType(static_cast<ItemType>(c.id));
      UIManager<BuyItemViewCtrl>::OpenFrom();
    }
    RunFor(500);
    // The two _View() calls return different pointer types, so one side is cast to give the
    // conditional a common type.
    return c.prop ? static_cast<BuyPanel*>(UIManager<BuyPropViewCtrl>::ViewCtrl()->_View())
                  : UIManager<BuyItemViewCtrl>::ViewCtrl()->_View();
  }
  // A controller or a view that does not exist counts as closed, so this can be asked at any
  // moment after the purchase.
  static bool ShopOpen(const BuyCase& c) {
    ViewCtrl* ctrl = c.prop ? static_cast<ViewCtrl*>(UIManager<BuyPropViewCtrl>::ViewCtrl())
                            : UIManager<BuyItemViewCtrl>::ViewCtrl();
    return ctrl && ctrl->View && ctrl->View->IsOpen();
  }
  // Disposes both shops whichever one the row opened, then lets two frames pass before the next
  // row.
  void Dispose() {
    UIManager<BuyPropViewCtrl>::DisposeFrom();
    UIManager<BuyItemViewCtrl>::DisposeFrom();
    RunFrames(2);
  }
  // Walks back from the newest record, so it reads the latest purchase even when earlier rows
  // queued the same command. -1 means either no such record or one without a `propid`.
  static int32_t Last(const char* cmd) {
    const auto& all = LogDataTool::GetPosDatas().Datas;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->cmd == cmd) return tt::Json::parse(it->data).value("propid", -1);
    return -1;
  }
};

TEST_F(BuyTest, ThreeHundredGoldBuysThreeOnceAndTheCallerShowsTheNewStock) {
  // The HUD opens before the loop and stays open through the purchases, because the last check
  // reads the count it shows.
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  for (const BuyCase& c : kBuyCases) {
    SCOPED_TRACE(c.name);
    JUserDataMgr& user = JUserDataMgr::Instance();
    // Refilled for each row, as the purchase before it left 0.
    user.Data().Gold = 300;
    const int32_t stock = user.GetPropCount(c.id);
    // Four rows share each command and the log keeps growing, so only the difference to this count
    // shows what one purchase added.
    const int records = Records(c.record);
    BuyPanel* v = Open(c);
    ASSERT_NE(v, nullptr);
    // Read once, so the second tap lands on the same screen point even if the button has moved by
    // then.
    tt::Vector2 buy = At(v, "P_Message/Btn_Buy");
    input.Tap(buy);
    RunFrames(2);
    input.Tap(buy);  // again while it closes
    RunFor(600);
    EXPECT_EQ(user.GetGoldCount(), 0);
    EXPECT_EQ(user.GetPropCount(c.id), stock + 3);
    EXPECT_EQ(Records(c.record), records + 1);
    EXPECT_EQ(Last(c.record), c.code);
    EXPECT_FALSE(ShopOpen(c)) << "the shop closes after the purchase";
    Dispose();
  }
  // The HUD shows the bought props: the hammer's count reads 3.
  EXPECT_EQ(UIManager<GameRunViewCtrl>::ViewCtrl()->_View()->propNum[0]->text(), "3");
}

TEST_F(BuyTest, TooLittleGoldChangesNothingAndFlashesTheNotice) {
  // One row for the item shop and one for the prop shop.
  for (const BuyCase& c : {kBuyCases[0], kBuyCases[4]}) {
    SCOPED_TRACE(c.name);
    JUserDataMgr& user = JUserDataMgr::Instance();
    // One short of the 300 that a purchase takes.
    user.Data().Gold = 299;
    const int32_t stock = user.GetPropCount(c.id);
    BuyPanel* v = Open(c);
    ASSERT_NE(v, nullptr);
    Tap(v, "P_Message/Btn_Buy");
    EXPECT_EQ(user.GetGoldCount(), 299);
    EXPECT_EQ(user.GetPropCount(c.id), stock);
    // An absolute 0 works here because neither round may queue a record.
    EXPECT_EQ(Records(c.record), 0);
    EXPECT_TRUE(v->noGold->gameObject()->activeSelf());
    EXPECT_TRUE(ShopOpen(c)) << "the offer stays";
    // The notice hides by itself in this time, and the buy button must be usable again afterwards.
    RunFor(2200);
    EXPECT_FALSE(v->noGold->gameObject()->activeSelf());
    EXPECT_TRUE(v->buyBtn->interactable());
    Tap(v, "P_Message/Btn_Close");
    RunFor(600);
    EXPECT_FALSE(ShopOpen(c));
    Dispose();
  }
}

TEST_F(BuyTest, TheGoalsPanelCountsWhatTheItemShopSold) {
  JUserDataMgr::Instance().Data().Gold = 300;
  JUserDataMgr::Instance().Data().Power = 3;
  UIManager<GoalsViewCtrl>::OpenFrom();
  RunFor(500);
  GoalsView* goals = UIManager<GoalsViewCtrl>::ViewCtrl()->_View();
  Tap(goals, "Panel/p_Goals/User_ItemLand/Use_Item2");  // no bottles: the shop opens
  RunFor(500);
  auto* shop = UIManager<BuyItemViewCtrl>::ViewCtrl();
  ASSERT_NE(shop, nullptr);
  // The third item slot asks for the bottle, the same id as in kBuyCases.
  EXPECT_EQ(shop->m_ItemID, 11004);
  Tap(shop->_View(), "P_Message/Btn_Buy");
  RunFor(600);
  // The goals panel was open all along, so its count has to change without being reopened.
  EXPECT_EQ(goals->items[2].num->text(), "3");
  EXPECT_TRUE(goals->items[2].numRoot->gameObject()->activeSelf());
  // The same tap that opened the shop at stock 0 now takes from the stock: 3 - 1 = 2.
  Tap(goals, "Panel/p_Goals/User_ItemLand/Use_Item2");
  EXPECT_EQ(JUserDataMgr::Instance().GetPropCount(11004), 2) << "now one is taken";
}

// ---------------- the prop panel ----------------

class PropPanelTest : public ViewsTest {
 protected:
  // Stores the controller in `ctrl` and returns its view, or null when there is no controller.
  // Tests assert on the view before they touch `ctrl`.
  PropView* Open(PropType type) {
    UIManager<PropViewCtrl>::OpenFrom({static_cast<int32_t>(type)});
    RunFor(600);
    ctrl = UIManager<PropViewCtrl>::ViewCtrl();
    return ctrl ? ctrl->_View() : nullptr;
  }
  PropViewCtrl* ctrl = nullptr;
};

TEST_F(PropPanelTest, EachPropShowsItsOwnNameAndDescription) {
  for (const PropKind& k : kPropKinds) {
    SCOPED_TRACE(k.sprite);
    PropView* v = Open(k.type);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->propName->text(), PropInfo::NameOf(k.type));
    EXPECT_EQ(v->propDesc->text(), PropInfo::InfoOf(k.type));
    EXPECT_FALSE(v->hitBtn->interactable()) << "nothing selected yet";
    UIManager<PropViewCtrl>::DisposeFrom();
  }
}

TEST_F(PropPanelTest, HoldingThePointerAimsAndTheHitButtonFollowsTheSelection) {
  // The fixture's SetUp assigns no CommonRoot::MainCamera, so the aiming test makes one itself
  // before the panel opens.
  tt::GameObject* cam = tt::GameObject::Create("Main Camera");
  cam->transform()->setPosition({0, 0.5f, -30});
  CommonRoot::MainCamera = cam->AddComponent<tt::Camera>();
  PropView* v = Open(PropType::HammerProp);
  ASSERT_NE(v, nullptr);
  tt::Vector3 point;
  // Without a press there is no aim, and `point` holds nothing to check.
  EXPECT_FALSE(ctrl->AimPoint(point));
  input.Press({540, 960});
  RunFrames(2);
  ASSERT_TRUE(ctrl->AimPoint(point));
  EXPECT_NEAR(point.x, 0, 0.05f) << "the screen's centre is the board's centre line";
  EXPECT_NEAR(point.z, 0, 0.05f) << "at the board's depth";
  input.Release();
  RunFrames(2);
  EXPECT_FALSE(ctrl->AimPoint(point)) << "released: no aim";
  // Called directly in place of a selection on the board: true enables the hit button and hides
  // its off state, false disables it again.
  ctrl->IsCheck(true);
  EXPECT_TRUE(v->hitBtn->interactable());
  EXPECT_FALSE(v->hitOff->gameObject()->activeSelf());
  ctrl->IsCheck(false);
  EXPECT_FALSE(v->hitBtn->interactable());
}

TEST_F(PropPanelTest, HitOrCloseActsOnceAndThePanelCloses) {
  for (bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "hit" : "close");
    stand.propAttacks = stand.propResets = 0;
    PropView* v = Open(PropType::DrumProp);
    ASSERT_NE(v, nullptr);
    // The hit button starts disabled; without a selection its tap would not count.
    ctrl->IsCheck(true);
    tt::Vector2 first = At(v, hit ? "btn_Hit" : "Bg/closeBtn");
    tt::Vector2 other = At(v, hit ? "Bg/closeBtn" : "btn_Hit");
    input.Tap(first);
    RunFrames(2);
    // The repeated tap and then the tap on the other button must both be ignored: the hit round
    // ends with 1 attack and 0 resets, the close round with 0 and 1.
    input.Tap(first);
    RunFrames(2);
    input.Tap(other);
    RunFor(700);
    EXPECT_EQ(stand.propAttacks, hit ? 1 : 0);
    EXPECT_EQ(stand.propResets, hit ? 0 : 1);
    EXPECT_FALSE(v->IsOpen());
    UIManager<PropViewCtrl>::DisposeFrom();
  }
}

}  // namespace
}  // namespace views_test
}  // namespace game
