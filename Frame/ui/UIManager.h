#pragma once
// The registry of one controller class: game code opens, closes and disposes a
// panel only through UIManager<TheCtrl>. The registry makes the controller on the
// first open and is ticked on the time manager's Share chain from its creation.
//
// A disposed controller leaves the list at once but is freed only at the next
// tick: disposal often starts inside the controller's own message handler, so it
// must outlive that call. Callers that keep a controller across frames keep
// Handle() (a weak reference) rather than the raw pointer.
//
// A panel that opens while a level is played is readied at the level's loading
// (Ready): built closed, so that opening, closing and disposing it in play
// allocate nothing.
//
// A controller class that needs its dependencies at construction has no default
// constructor; whoever builds the game registers a maker for it (SetMaker). Opening
// such a panel without one is a programming error.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <type_traits>
#include <vector>

#include "Frame/time/TimeMgr.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/core/Assert.h"
#include "engine/core/Box.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

template <class T>
class UIManager : public tt::Singleton<UIManager<T>> {
  static_assert(std::is_base_of_v<::ViewCtrl, T>, "UIManager<T> needs a ViewCtrl class");

 public:
  using Maker = std::function<std::shared_ptr<T>()>;

  std::vector<std::shared_ptr<T>> ViewCtrls;  // at most one

  UIManager() {
    // Room for the one controller and its disposal: neither grows a list later.
    ViewCtrls.reserve(1);
    disposed_.reserve(1);
    RegisterTick();
  }

  // How the controller is made on the first open (until the process state resets).
  static void SetMaker(Maker make) { Self().maker_ = std::move(make); }

  // ---- static fronts ----
  static void OpenFrom(const tt::Objects& data = {}) { Self().Open(data); }
  // Makes and builds the controller closed unless it exists: its view arrives
  // hidden, and a later open shows it at once, as a reopening does.
  static void Ready() { Self().ReadyClosed(); }
  static void CloseFrom(const tt::Objects& data = {}) {
    if (Exists()) Self().Close(data);
  }
  static void DisposeFrom(const tt::Objects& data = {}) {
    if (Exists()) Self().Dispose(data);
  }
  // The live controller, or null. Valid for the current call chain only.
  static T* ViewCtrl() { return Exists() ? Self().GetViewController() : nullptr; }
  static std::weak_ptr<T> Handle() {
    if (!Exists()) return {};
    T* c = Self().GetViewController();
    return c ? Self().ViewCtrls.front() : std::weak_ptr<T>{};
  }
  static bool Exists() { return tt::Singleton<UIManager<T>>::Exists(); }

  // ---- instance operations ----
  void Open(const tt::Objects& data) {
    RegisterTick();
    std::shared_ptr<T> ctrl;
    if (!TryGetValue(ctrl) && !(ctrl = Built())) return;
    ctrl->OpenFrom(data);
  }
  void ReadyClosed() {
    RegisterTick();
    std::shared_ptr<T> ctrl;
    if (TryGetValue(ctrl)) return;
    if ((ctrl = Built())) ctrl->CloseFrom({});
  }
  void Close(const tt::Objects& data) {
    std::shared_ptr<T> ctrl;
    if (TryGetValue(ctrl)) ctrl->CloseFrom(data);
  }
  void Dispose(const tt::Objects& data) {
    std::shared_ptr<T> ctrl;
    if (!TryGetValue(ctrl)) return;
    ViewCtrls.erase(ViewCtrls.begin());
    disposed_.push_back(ctrl);
    ctrl->DisposeFrom(data);
  }
  T* GetViewController() const { return ViewCtrls.empty() ? nullptr : ViewCtrls.front().get(); }
  bool TryGetValue(std::shared_ptr<T>& out) const {
    for (auto& c : ViewCtrls)
      if (c && typeid(*c) == typeid(T)) {
        out = c;
        return true;
      }
    return false;
  }
  // The Share tick: every controller that asks for ticks, then frees the disposed.
  void ViewCtrlUpdate(int, float milliseconds) {
    for (size_t i = 0; i < ViewCtrls.size(); ++i) {
      std::shared_ptr<T> c = ViewCtrls[i];  // may dispose itself
      if (c && c->NeedUpdate) c->_CtrlUpdate(milliseconds);
    }
    disposed_.clear();
  }
  bool tickRegistered() const { return tickRegistered_; }

 private:
  static UIManager& Self() { return tt::Singleton<UIManager<T>>::Instance(); }

  // A new controller in the list, its view requested; null without a maker.
  std::shared_ptr<T> Built() {
    std::shared_ptr<T> ctrl = Make();
    if (!ctrl) return nullptr;
    ViewCtrls.push_back(ctrl);
    ctrl->Build();
    return ctrl;
  }

  std::shared_ptr<T> Make() const {
    if (maker_) return maker_();
    if constexpr (std::is_default_constructible_v<T>) {
      return std::make_shared<T>();
    } else {
      Log::DebugError(std::string("UIManager: no maker for ") + typeid(T).name() + "; the panel does not open");
      TT_ASSERT_MSG(false, "a panel opened before the game registered its maker");
      return nullptr;
    }
  }

  // Registered once; retried on later opens when no time manager existed yet.
  void RegisterTick() {
    if (tickRegistered_) return;
    auto* mgr = Utils::Time::TimeMgr::Instance();
    if (!mgr) return;
    tickRegistered_ = true;
    const int gen = tt::ProcessState::Generation();
    mgr->AddEvent(Utils::Time::TimeState::Share, [gen](int32_t i, float ms) {
      if (gen != tt::ProcessState::Generation() || !Exists()) return;
      Self().ViewCtrlUpdate(i, ms);
    });
  }

  std::vector<std::shared_ptr<T>> disposed_;
  Maker maker_;
  bool tickRegistered_ = false;
};
