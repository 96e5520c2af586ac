/*
 * Ties view classes to string names and controller classes to makers, so that panels can be built
 * on demand by code that knows just a name or a controller type. Reg stores a lambda under a name
 * in the view factory, and Bind hands a controller's UIManager a lambda that builds it with the
 * level context. No view or controller is built while the two lists run; the lambdas do that
 * later.
 */
#include "game/views/Link.h"

#include "Frame/ui/UIManager.h"
#include "game/views/AddBallView.h"
#include "game/views/BuyGoldView.h"
#include "game/views/BuyViews.h"
#include "game/views/FPSView.h"
#include "game/views/FailView.h"
#include "game/views/GMView.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsLandView.h"
#include "game/views/GoalsView.h"
#include "game/views/GuideView.h"
#include "game/views/LastTenBallView.h"
#include "game/views/LevelView.h"
#include "game/views/LevelCompleteView.h"
#include "game/views/LogView.h"
#include "game/views/MainView.h"
#include "game/views/OneGoalView.h"
#include "game/views/PanelStubs.h"
#include "game/views/PropView.h"
#include "game/views/QuitAppView.h"
#include "game/views/QuitView.h"
#include "game/views/TownViews.h"
#include "game/views/ReminderView.h"
#include "game/views/ShopView.h"
#include "game/views/TipsView.h"
#include "game/views/VideoView.h"
#include "game/views/WinView.h"

namespace game {

namespace {
// The name is plain text that the compiler cannot check against V, so a misspelled one still
// compiles and shows up when a view is looked up.
template <class V>
void Reg(const char* name) {
  ViewFactory::Register(name, [] { return std::make_shared<V>(); });
}
template <class C>
void Bind(const LevelContext& context) {
  // The context is captured by reference, so a controller made after the context has been filled
  // sees the filled one.
  UIManager<C>::SetMaker([&context] { return std::make_shared<C>(context); });
}
}  // namespace

void LinkViews() {
  Reg<GameRunView>("GameRunView");
  Reg<GoalsLandView>("GoalsLandView");
  Reg<GoalsView>("GoalsView");
  Reg<LastTenBallView>("LastTenBallView");
  Reg<OneGoalView>("OneGoalView");
  Reg<AddBallView>("AddBallView");
  Reg<LevelCompleteView>("LevelCompleteView");
  Reg<WinView>("WinView");
  Reg<FailView>("FailView");
  Reg<MainView>("MainView");
  Reg<HeartView>("HeartView");
  Reg<QuitView>("QuitView");
  Reg<BoxBarView>("BoxBarView");
  Reg<FingerGuideView>("FingerGuideView");
  Reg<GuideView>("GuideView");
  Reg<PropView>("PropView");
  Reg<BuyItemView>("BuyItemView");
  Reg<BuyPropView>("BuyPropView");
  Reg<LevelView>("LevelView");
  Reg<GMView>("GMView");
  Reg<LogView>("LogView");
  Reg<FPSView>("FPSView");
  Reg<BuildView>("BuildView");
  Reg<RewardView>("RewardView");
  Reg<ShopView>("ShopView");
  Reg<TipsView>("TipsView");
  Reg<BuyGoldView>("BuyGoldView");
  Reg<ReminderView>("ReminderView");
  Reg<QuitAppView>("QuitAppView");
  Reg<VideoView>("VideoView");
}

// A panel such as LevelView needs a line here and one in LinkViews. A controller without a
// constructor that takes the context, such as LogViewCtrl, cannot be listed, since Bind would not
// compile for it.
void BindPanels(const LevelContext& context) {
  Bind<GameRunViewCtrl>(context);
  Bind<GoalsLandViewCtrl>(context);
  Bind<GoalsViewCtrl>(context);
  Bind<AddBallViewCtrl>(context);
  Bind<LevelCompleteViewCtrl>(context);
  Bind<WinViewCtrl>(context);
  Bind<FailViewCtrl>(context);
  Bind<MainViewCtrl>(context);
  Bind<HeartViewCtrl>(context);
  Bind<QuitViewCtrl>(context);
  Bind<PropViewCtrl>(context);
  Bind<BuyItemViewCtrl>(context);
  Bind<BuyPropViewCtrl>(context);
  Bind<LevelViewCtrl>(context);
  Bind<GuideViewCtrl>(context);
  Bind<BoxBarViewCtrl>(context);
  Bind<BuildViewCtrl>(context);
  Bind<RewardViewCtrl>(context);
  Bind<TipsViewCtrl>(context);
}

}  // namespace game
