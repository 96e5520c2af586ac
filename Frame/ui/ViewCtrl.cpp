#include "Frame/ui/ViewCtrl.h"

#include <string>

#include "engine/core/Log.h"

ViewCtrl::ViewCtrl() : alive_(std::make_shared<ViewCtrl*>(this)) {}

ViewCtrl::~ViewCtrl() {
  // A controller dropped without disposal (process teardown) must not stay on the bus.
  // msgIds() is virtual and the derived part is gone here: use the ids kept at Build.
  if (registered_ && MessageCtrl::Exists()) MessageCtrl::Instance().UnRegistEventListen(this, registeredIds_);
}

void ViewCtrl::Build() {
  InitView();
  RegistEventListen(this);
  registeredIds_ = msgIds();
  registered_ = true;
}

void ViewCtrl::InitView() {
  _modelReady = false;
  std::string name(UIViewName(_UIType()));
  View = ViewFactory::Create(name);
  if (!View) return;
  std::weak_ptr<ViewCtrl*> token = alive_;
  View->Init([token] {
    if (auto p = token.lock()) (*p)->OpenSuccess();
  });
}

void ViewCtrl::OpenFrom(const tt::Objects&) {
  if (!View) return;
  // The view calls this back before it returns or never (a view still loading
  // answers the callback it got at Init): the controller is alive throughout.
  View->OpenFrom([this] { OpenSuccess(); });
}

void ViewCtrl::OpenSuccess() { _modelReady = true; }

void ViewCtrl::CloseFrom(const tt::Objects&) {
  if (View) View->CloseFrom();
  NeedUpdate = false;
  _modelReady = false;
}

void ViewCtrl::DisposeFrom(const tt::Objects&) {
  if (registered_) {
    // The ids kept at Build: asking msgIds() again would build its list anew.
    if (MessageCtrl::Exists()) MessageCtrl::Instance().UnRegistEventListen(this, registeredIds_);
    registered_ = false;
  }
  if (View) View->DisposeFrom();
  View = nullptr;
  NeedUpdate = false;
  _modelReady = false;
  disposed_ = true;
}

void ViewCtrl::_CtrlUpdate(float milliseconds) { CtrlUpdate(milliseconds); }
