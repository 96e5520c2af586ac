/*
 * Runs the panel shown while a prop is in use: it slides in a description band and a hit button,
 * tracks the pointer, and hands the player's choice to the prop logic. The view turns touches and
 * clicks into PropMes messages; the controller keeps the pressed state from them, and AimPoint
 * combines it with the view's pointer to give a world point. IsCheck decides whether the hit
 * button can be pressed. Hit and close share one path, which slides the panel out and then closes
 * it.
 */
#include "game/views/PropView.h"

#include "Frame/messages/MessageCtrl.h"
#include "Frame/ui/UIManager.h"
#include "engine/tween/Tween.h"
#include "game/hub/CameraLogic.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
constexpr float kCameraDistance = 30;  // the board camera's distance before the camera logic exists
}  // namespace

void PropView::InitCommponent() {
  views::LoadViewAtlases();
  bg = views::RT(FindNode("Bg"));
  hit = views::RT(FindNode("btn_Hit"));
  // The resting places are read here, before a slide has moved the nodes; Show and SlideOut both
  // measure from them.
  if (bg) bgPos = bg->anchoredPosition();
  if (hit) hitPos = hit->anchoredPosition();
  icon = Find<tt::Image>("Bg/icon");
  propName = Find<tt::Text>("Bg/name");
  propDesc = Find<tt::Text>("Bg/desc");
  hitBtn = Find<tt::Button>("btn_Hit");
  hitOff = FindNode("btn_Hit/enable");
  // One of hit and close, once per open.
  BindButton("Bg/closeBtn", PropMes::CloseClick, true);
  BindButton("btn_Hit", PropMes::HitClick, true);
  if (tt::Transform* ray = FindNode("RayCast")) {
    auto* l = M_EventTriggerListener::Get(ray->gameObject());
    // The listeners hold a weak reference, so they neither keep the view alive nor act on one that
    // is gone or closed.
    std::weak_ptr<ViewBase> weak = weak_from_this();
    auto alive = [weak] {
      auto v = weak.lock();
      return v && v->IsOpen() ? static_cast<PropView*>(v.get()) : nullptr;
    };
    l->onDown = [alive](tt::PointerEventData& e) {
      if (PropView* v = alive()) {
        // Stored before the message goes out, so that whoever aims in response reads the new
        // position.
        v->pointer = e.position;
        MessageSend::Send(PropMes::MouseDown);
      }
    };
    l->onDrag = [alive](tt::PointerEventData& e) {
      // A drag sends no message; AimPoint picks up the latest position whenever it is asked.
      if (PropView* v = alive()) v->pointer = e.position;
    };
    l->onUp = [alive](tt::PointerEventData& e) {
      if (PropView* v = alive()) {
        v->pointer = e.position;
        MessageSend::Send(PropMes::MouseUP);
      }
    };
  }
}

void PropView::Show(PropType type) {
  const PropKind* kind = KindOf(type);
  if (kind && icon) icon->SetSpriteByName(std::string("Atlas_GameRun/") + kind->sprite);
  views::SetText(propName, PropInfo::NameOf(type));
  views::SetText(propDesc, PropInfo::InfoOf(type));
  SetHitEnabled(false);
  if (bg) {
    // A slide still running on this node would pull against the new one.
    tt::Tween::Kill(bg);
    bg->setAnchoredPosition({bgPos.x, kPanelOutY});
    views::MoveTo(bg, bgPos, kSlideSeconds).SetEase(tt::Ease::OutCubic);
  }
  if (hit) {
    tt::Tween::Kill(hit);
    hit->setAnchoredPosition({hitPos.x, kHitOutY});
    views::MoveTo(hit, hitPos, kSlideSeconds).SetEase(tt::Ease::OutCubic);
  }
}

void PropView::SlideOut(std::function<void()> done) {
  SetHitEnabled(false);
  if (hit) views::MoveTo(hit, {hitPos.x, kHitOutY}, kSlideSeconds);
  // The band's slide carries the callback; without a band the tween is empty and done runs at
  // once, so the panel still gets closed.
  tt::Tween t = bg ? views::MoveTo(bg, {bgPos.x, kPanelOutY}, kSlideSeconds) : tt::Tween();
  if (t) t.OnComplete(std::move(done));
  else if (done) done();
}

void PropView::SetHitEnabled(bool on) {
  if (hitBtn) hitBtn->setInteractable(on);
  // Despite its name, the "enable" node is shown while the button is disabled.
  views::SetActive(hitOff, !on);
}

std::vector<uint16_t> PropViewCtrl::msgIds() const {
  return {PropMes::MouseDown, PropMes::MouseUP, PropMes::CloseClick, PropMes::HitClick};
}

void PropViewCtrl::OpenFrom(const tt::Objects& data) {
  // Taken before the base class opens the panel, because OpenSuccess needs it for Show.
  m_PropType = static_cast<PropType>(tt::BoxInt(data, 0));
  ViewCtrl::OpenFrom(data);
}

void PropViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  MouseDown = false;
  if (PropView* v = _View()) {
    v->Show(m_PropType);
    // Must follow Show, which switches the button off; this applies the last IsCheck answer, even
    // one given before the panel opened.
    v->SetHitEnabled(m_Check);
  }
}

void PropViewCtrl::IsCheck(bool any) {
  m_Check = any;
  PropView* v = _View();
  // Not while the panel leaves: the button is done for this open.
  if (v && v->IsOpen() && !v->oneShotTaken()) v->SetHitEnabled(any);
}

bool PropViewCtrl::AimPoint(tt::Vector3& world) const {
  PropView* v = _View();
  tt::Camera* cam = CommonRoot::MainCamera.get();
  if (!MouseDown || !v || !v->IsOpen() || !cam) return false;
  // The camera's z is negated into a distance: a z of -25 gives 25.
  const float dist = CameraLogic::Exists() ? -CameraLogic::Instance().m_CameraZ() : kCameraDistance;
  world = cam->ScreenToWorldPoint({v->pointer.x, v->pointer.y, dist});
  return true;
}

void PropViewCtrl::ProcessEvent(const MessageBody& msg) {
  PropView* v = _View();
  if (!v || !v->IsOpen()) return;
  switch (msg.msgId) {
    case PropMes::MouseDown: MouseDown = true; break;
    case PropMes::MouseUP: MouseDown = false; break;
    case PropMes::CloseClick:
    case PropMes::HitClick: {
      views::ClickSound();
      // Ends aiming with the choice, even if no MouseUP has come: AimPoint answers false once this
      // is cleared.
      MouseDown = false;
      // The panel may be disposed while it slides; the callback then finds nothing to close.
      std::weak_ptr<ViewBase> weak = View;
      v->SlideOut([weak] {
        if (auto alive = weak.lock(); alive && alive->IsOpen()) UIManager<PropViewCtrl>::CloseFrom();
      });
      // The prop logic ends the use (and opens the HUD again) at once on close; on
      // hit, once the prop has struck and gone back.
      IPropUse& props = context_.Props();
      if (msg.msgId == PropMes::HitClick) props.Attack();
      else props.ResetProp();
      break;
    }
    default: break;
  }
}

}  // namespace game
