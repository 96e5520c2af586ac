#pragma once
// Panels the level flow opens whose content is built elsewhere: each has its
// controller and a minimal template so opening, closing and disposing them is
// quiet. They register their message ids and ignore them.
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "game/views/TownViews.h"  // the chest bar, long a stub here
#include "game/views/ViewKit.h"

namespace game {

#define TT_STUB_PANEL(Name, Path, Root, ...)                                     \
  class Name : public ViewBase {                                                  \
   public:                                                                        \
    std::string _path() const override { return Path; }                          \
    tt::Transform* _root() const override { return CommonRoot::Root##UIRoot.get(); } \
    UIView _UIType() const override { return UIView::Name; }                      \
    void InitCommponent() override {}                                             \
  };                                                                              \
  class Name##Ctrl : public ViewCtrl {                                            \
   public:                                                                        \
    UIView _UIType() const override { return UIView::Name; }                      \
    std::vector<uint16_t> msgIds() const override { return {__VA_ARGS__}; }       \
    void ProcessEvent(const MessageBody&) override {}                             \
    void OpenSuccess() override {                                                 \
      ViewCtrl::OpenSuccess();                                                    \
      views::ReportOpened(_UIType());                                             \
    }                                                                             \
  };

#undef TT_STUB_PANEL

}  // namespace game
