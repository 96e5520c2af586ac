/*
 * Binds the panel's button to a message and, while the view is open, answers it with a click sound
 * and a close.
 */
#include "game/views/BuyGoldView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

void BuyGoldView::InitCommponent() { BindButton("P_Message/Btn_Buy", BuyGoldMes::BuyClick, true); }

void BuyGoldViewCtrl::ProcessEvent(const MessageBody& msg) {
  if (msg.msgId != BuyGoldMes::BuyClick || !View || !View->IsOpen()) return;
  views::ClickSound();
  UIManager<BuyGoldViewCtrl>::CloseFrom();
}

}  // namespace game
