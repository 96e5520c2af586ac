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
  std::weak_ptr<ViewCtrl*> token = alive_;
  View->OpenFrom([token] {
    if (auto p = token.lock()) (*p)->OpenSuccess();
  });
}

void ViewCtrl::OpenSuccess() { _modelReady = true; }

void ViewCtrl::CloseFrom(const tt::Objects&) {
  if (View) View->CloseFrom();
  NeedUpdate = false;
  _modelReady = false;
}

void ViewCtrl::DisposeFrom(const tt::Objects&) {
  if (registered_) {
    UnRegistEventListen(this);
    registered_ = false;
  }
  if (View) View->DisposeFrom();
  View = nullptr;
  NeedUpdate = false;
  _modelReady = false;
  disposed_ = true;
}

void ViewCtrl::_CtrlUpdate(float milliseconds) { CtrlUpdate(milliseconds); }
