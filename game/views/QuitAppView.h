#pragma once
// The back key on the main screen asks before the game ends: "no" takes the panel
// away, "yes" writes the save (the pause sequence) and ends the application.
#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"

namespace game {

class QuitAppView : public ViewBase {
 public:
  std::string _path() const override { return "QuitAppView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::QuitAppView; }
  void InitCommponent() override;
  tt::Transform* content = nullptr;
  tt::Transform* buttons = nullptr;  // "bg": laid over the content, grows with it
};

class QuitAppViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::QuitAppView; }
  std::vector<uint16_t> msgIds() const override { return {QuitAppMes::CloseClick, QuitAppMes::QuitClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  QuitAppView* _View() const { return ViewAs<QuitAppView>(); }
};

}  // namespace game
