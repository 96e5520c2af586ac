#pragma once
// The in-level pause panel: back to the level, start it again, or leave it. It is
// the only way out of a running level, and it belongs to a running level: the
// balls keep falling behind it, and when one ends the level (a win, the last ball)
// the panel closes and its buttons count no more, so the result is never lost.
#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "game/context/LevelContext.h"
#include "engine/ui/Graphic.h"

namespace game {

class QuitView : public ViewBase {
 public:
  std::string _path() const override { return "QuitView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::QuitView; }
  void InitCommponent() override;
  void PlayOpen();
  // Each ends in `done` once the panel is out of sight.
  void PlayClose(std::function<void()> done);
  void PlayRetry(std::function<void()> done);

  tt::Transform* Bg = nullptr;
  tt::Image* mask = nullptr;
};

class QuitViewCtrl : public ViewCtrl {
 public:
  explicit QuitViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::QuitView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenSuccess() override;
  void CtrlUpdate(float milliseconds) override;
  void ProcessEvent(const MessageBody& msg) override;
  QuitView* _View() const { return ViewAs<QuitView>(); }

 private:
  bool closing_ = false;  // a close animation runs: the panel goes by itself
  const LevelContext& context_;
};

}  // namespace game
