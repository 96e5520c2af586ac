/*
 * Asks before the application ends. Opening pops both parts of the panel up from nothing, and the
 * two buttons only post messages, which the controller turns into disposing the panel or into
 * saving and quitting.
 */
#include "game/views/QuitAppView.h"

#include "Frame/store/SaveAll.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "game/views/ViewKit.h"

namespace game {

void QuitAppView::InitCommponent() {
  content = FindNode("Content");
  buttons = FindNode("bg");
  BindButton("bg/Btn_no", QuitAppMes::CloseClick, true);
  BindButton("bg/Btn_yes", QuitAppMes::QuitClick, true);
}

void QuitAppViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  QuitAppView* v = _View();
  if (!v) return;
  views::BringToFront(v);
  for (tt::Transform* t : {v->content, v->buttons}) {
    views::SetScale(t, 0);
    views::ScaleTo(t, 1, 0.2f).SetEase(tt::Ease::OutBack);
  }
}

void QuitAppViewCtrl::ProcessEvent(const MessageBody& msg) {
  QuitAppView* v = _View();
  if (!v || !v->IsOpen()) return;
  if (msg.msgId == QuitAppMes::CloseClick) {
    views::ClickSound();
    UIManager<QuitAppViewCtrl>::DisposeFrom();
  } else if (msg.msgId == QuitAppMes::QuitClick) {
    views::ClickSound();
    Log::Warning("Quit");
    // The save sequence runs before the quit is requested, so it does not depend on anything that
    // happens during shutdown.
    SaveAll::OnPause();
    tt::Engine::Get().RequestQuit();
  }
}

}  // namespace game
