#pragma once
// The in-game log viewer: the engine log's recent lines, newest at the bottom,
// in a scroll view. Opened from the developer panel.
#include <string>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class LogView : public ViewBase {
 public:
  std::string _path() const override { return "LogView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::LogView; }
  void InitCommponent() override;

  tt::ScrollRect* scroll = nullptr;
  tt::Text* lines = nullptr;
  // Shows `recent` and scrolls to its end.
  void Show(const std::vector<tt::LogLine>& recent);
};

class LogViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::LogView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void ProcessEvent(const MessageBody&) override {}
  void OpenSuccess() override;
  LogView* _View() const { return ViewAs<LogView>(); }
};

}  // namespace game
