#pragma once
// A view's controller: builds its view by the name of its view id, listens for its
// message ids from construction to disposal, and is ticked while it asks for it.
//
// Construction is two-step: the registry makes the controller, then calls Build(),
// which runs InitView and RegistEventListen (they call the derived class's _UIType
// and msgIds, which a C++ constructor cannot reach).
#include <memory>
#include <vector>

#include "Frame/messages/MessageCtrl.h"
#include "Frame/ui/UIView.h"
#include "Frame/ui/ViewBase.h"
#include "engine/core/Box.h"

class IViewCtrl {
 public:
  virtual ~IViewCtrl() = default;
  virtual void OpenFrom(const tt::Objects& data) = 0;
  virtual void CloseFrom(const tt::Objects& data) = 0;
  virtual void DisposeFrom(const tt::Objects& data) = 0;
};

class ViewCtrl : public IViewCtrl, public IEventLister {
 public:
  ViewCtrl();
  ~ViewCtrl() override;
  ViewCtrl(const ViewCtrl&) = delete;
  ViewCtrl& operator=(const ViewCtrl&) = delete;

  std::shared_ptr<ViewBase> View;  // null after disposal
  bool NeedUpdate = false;
  bool ModelReady() const { return _modelReady; }

  // RegistEventListen / UnRegistEventListen come from IEventLister.
  virtual UIView _UIType() const = 0;
  // msgIds() and ProcessEvent() come from IEventLister.
  void OpenFrom(const tt::Objects& data) override;
  virtual void OpenSuccess();
  void CloseFrom(const tt::Objects& data) override;
  void DisposeFrom(const tt::Objects& data) override;
  virtual void CtrlUpdate(float milliseconds) {}

  void InitView();
  void _CtrlUpdate(float milliseconds);
  // InitView, then RegistEventListen(this); the registry calls it once.
  void Build();
  bool disposed() const { return disposed_; }

  // The view as its own class, or null when absent or of another class.
  template <class V>
  V* ViewAs() const {
    return dynamic_cast<V*>(View.get());
  }

 protected:
  bool _modelReady = false;

 private:
  // Callbacks handed to the view hold this token weakly: once the controller is
  // gone they do nothing.
  std::shared_ptr<ViewCtrl*> alive_;
  bool registered_ = false;
  std::vector<uint16_t> registeredIds_;  // for the destructor, where msgIds() is gone
  bool disposed_ = false;
};
