/*
 * Runs the piggy bank panel. OpenSuccess switches the board's build control off, fills the texts
 * from the stored amount and pops the panel in over a darkening mask. A buy click leaves the panel
 * open and either starts the video or opens a reminder; a close click takes the one shot, plays
 * the shrink, then closes the panel and switches the build control back on.
 */
#include "game/views/TipsView.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/tween/Ease.h"
#include "game/views/ADSMgr.h"
#include "game/views/ReminderView.h"
#include "game/views/ViewKit.h"
#include "services/server/LogDataTool.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

void TipsView::InitCommponent() {
  panel = FindNode("P_Message");
  mask = Find<tt::Image>("bg");
  title = Find<tt::Text>("P_Message/Title");
  badge = Find<tt::Text>("P_Message/Badge/Text");
  message = Find<tt::Text>("P_Message/Info");
  amount = Find<tt::Text>("P_Message/Num/Text");
  pig = Find<tt::Animator>("P_Message/Pig");
  BindButton("P_Message/Btn_Buy", TipsMes::BuyClick);
  BindButton("P_Message/Btn_Close", TipsMes::CloseClick);
}

void TipsViewCtrl::RefreshTexts() {
  TipsView* v = _View();
  if (!v) return;
  const int32_t n = JUserDataMgr::Instance().GetPiggyBankNum();
  // A count past the cap also reads as full.
  const bool full = n >= JUserDataMgr::kPiggyBankCap;
  views::SetText(v->title, full ? "满额奖励!" : "存钱罐");
  views::SetText(v->badge, full ? "充满!" : "收集~");
  views::SetText(v->message, full ? "储蓄罐里没有更多的地方放金币了。 打破它来收集你所有的收获!" : "请继续收集");
  views::SetText(v->amount, std::to_string(n));
  if (v->pig) v->pig->SetBool("PigFull", full);
}

void TipsViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  TipsView* v = _View();
  if (!v) return;
  context_.Board().SetControlBuild(false);
  RefreshTexts();
  // The panel starts at nothing, and OutBack carries it slightly past full size before it settles.
  views::SetScale(v->panel, 0);
  if (v->mask) {
    v->mask->setColor({0, 0, 0, 0});
    FadeTo(v->mask, 0.8f, 0.5f);
  }
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void TipsViewCtrl::ProcessEvent(const MessageBody& msg) {
  TipsView* v = _View();
  // Nothing acts once the panel is closing.
  if (!v || !v->IsOpen() || v->oneShotTaken()) return;
  if (msg.msgId == TipsMes::BuyClick) {
    views::PlaySound(kBuySound);
    if (ADSMgr::Instance().videoShowing()) return;
    const int32_t n = JUserDataMgr::Instance().GetPiggyBankNum();
    // An empty bank has nothing to pay, so no video is started for it.
    if (n <= 0) {
      UIManager<ReminderViewCtrl>::OpenFrom({std::string(kNoGoldText)});
      return;
    }
    // The gold is paid when the video has been watched (ADSMgr), not here.
    ADSMgr::Instance().WatchVideo(kPlace, VideoReward::PigGold, n);
    LogDataTool::LogEvent(CTSEnum::Req_StoreBuy);
  } else if (msg.msgId == TipsMes::CloseClick) {
    // Taken before the 0.4 second shrink, so the check at the top drops further clicks while it
    // plays.
    v->OneShot();
    views::ClickSound();
    FadeTo(v->mask, 0, 0.5f);
    tt::Sequence seq = tt::Sequence::Create();
    seq.Append(ScaleTo(v->panel, 1.1f, 0.1f)).Append(ScaleTo(v->panel, 0, 0.3f));
    seq.SetTarget(v->panel);
    // The callback holds the context and not `this`, so the step after CloseFrom needs nothing
    // from this controller.
    seq.OnComplete([c = &context_] {
      UIManager<TipsViewCtrl>::CloseFrom();
      c->Board().SetControlBuild(true);
    });
  }
}

}  // namespace game
