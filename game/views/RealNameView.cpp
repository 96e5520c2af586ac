/*
 * Collects a name and an identity number, checks their form and hands them to the verification
 * service. A press travels as MainMes::RealName to the main screen's controller, which answers a
 * bad entry with a tip and passes a good one on. The service's bStartHttpRealName flag decides
 * whether the panel is greyed, and RealNameUpdate polls it to release the panel. While the panel
 * shows, the board's building control is off; CloseRealName gives it back.
 */
#include "game/views/RealNameView.h"

#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/ViewBase.h"
#include "engine/tween/Tween.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"
#include "services/identity/IDCardValidation.h"
#include "services/identity/RealNameVerify.h"

namespace game {

namespace {
constexpr const char* kGreySprite = "Atlas_Common/btn_gray";
constexpr float kTipAbovePanel = 470;
}  // namespace

void RealNameView::Bind(ViewBase& view) {
  tt::Transform* root = view.FindNode("RealNameObj");
  // Without this node every reference stays empty, and the other methods then leave the screen
  // untouched.
  if (!root) return;
  root_ = root->gameObject();
  name_ = view.Find<tt::InputField>("RealNameObj/Panel/inputRealName");
  number_ = view.Find<tt::InputField>("RealNameObj/Panel/inputCardNo");
  submit_ = view.Find<tt::Button>("RealNameObj/Panel/btnRealName");
  submitImage_ = view.Find<tt::Image>("RealNameObj/Panel/btnRealName");
  submitLabel_ = view.Find<tt::Text>("RealNameObj/Panel/btnRealName/Label");
  // Tips float above every part of the screen, this panel included.
  if (auto* tips = dynamic_cast<tt::RectTransform*>(view.FindNode("TipsParent"))) {
    tips->SetAsLastSibling();
    tips_ = tips;
    tipsHome_ = tips->anchoredPosition();
  }
  // The label and sprite as laid out are remembered, because SetChecking replaces both and must
  // put them back.
  if (submitLabel_) submitText_ = submitLabel_->text();
  if (submitImage_) submitSprite_ = submitImage_->spriteName();
  if (name_) name_->characterLimit = kNameLimit;
  if (number_) {
    number_->characterLimit = kNumberLimit;
    number_->contentType = tt::InputField::ContentType::Alphanumeric;
  }
  if (submit_) {
    // The listener uses `this`, which lives inside the view, so it must lock the view before
    // touching any member.
    std::weak_ptr<ViewBase> weak = view.weak_from_this();
    submit_->onClick.AddListener([this, weak] {
      auto self = weak.lock();
      if (!self || !self->IsOpen() || checking_) return;
      views::ClickSound();
      // A missing field is sent as empty text, which RealNameClick answers with a tip.
      MessageSend::Send(MainMes::RealName,
                        {name_ ? name_->text() : std::string(), number_ ? number_->text() : std::string()});
    });
  }
  SetShown(false);
}

void RealNameView::SetShown(bool on) {
  if (root_) root_->SetActive(on);
}

bool RealNameView::Shown() const { return root_ && root_->activeSelf(); }

void RealNameView::SetChecking(bool on) {
  if (checking_ == on) return;
  checking_ = on;
  if (submit_) submit_->setInteractable(!on);
  if (name_) name_->setInteractable(!on);
  if (number_) number_->setInteractable(!on);
  if (submitLabel_) submitLabel_->setText(on ? kChecking : submitText_);
  // With no remembered sprite the image is left as it is, since there would be nothing to return
  // to.
  if (submitImage_ && !submitSprite_.empty()) submitImage_->SetSpriteByName(on ? kGreySprite : submitSprite_);
}

void RealNameView::ClearAndHide() {
  if (name_) name_->setText("");
  if (number_) number_->setText("");
  SetChecking(false);
  SetShown(false);
}

void RealNameView::PlaceTips() {
  // Over the panel a tip would hide the fields: tips rise from just above it then.
  if (tips_) tips_->setAnchoredPosition(Shown() ? tt::Vector2{tipsHome_.x, kTipAbovePanel} : tipsHome_);
}

// ---- the main screen's side ----

void MainViewCtrl::RealNameClick(const std::string& name, const std::string& no) {
  auto tip = [](const char* text) { MessageSend::Send(MainMes::ShowTips, {std::string(text)}); };
  if (name.empty()) return tip("请输入真实姓名");
  if (no.empty()) return tip("请输入身份证号码");
  // size() counts bytes, so 18 plain digits or letters pass, while a character that takes several
  // bytes counts more than once.
  if (no.size() != 18) return tip("身份证号码格式错误");
  if (!IDCardValidation::CheckIDCard(no)) return tip("身份证号码格式错误，请重新输入");
  RealNameVerify::Instance().RealNameCertification(name, no);
}

void MainViewCtrl::RealNameEvent(const MessageBody& msg) {
  MainView* v = _View();
  switch (msg.msgId) {
    case MainMes::RealName:
      RealNameClick(tt::BoxString(msg.objs, 0), tt::BoxString(msg.objs, 1));
      // Read after the click is handled: an entry refused by the checks starts no request here, so
      // the fields stay usable for correction.
      if (v) v->realName.SetChecking(RealNameVerify::Instance().bStartHttpRealName);
      break;
    case MainMes::ShowTips:
      if (!v) break;
      // The starting point is set before the toast is shown, as it depends on whether the panel is
      // up at that moment.
      v->realName.PlaceTips();
      v->toasts.Show(tt::BoxString(msg.objs, 0));
      break;
    case MainMes::CloseRealName:
      // A repeated message finds the panel hidden and stops here, so the level below is not
      // started twice.
      if (!v || !v->realName.Shown()) break;
      v->realName.ClearAndHide();
      context_.Board().SetControlBuild(true);
      if (JUserDataMgr::Instance().GetLevel() == 1) {
        context_.Board().ClosBuildLogic();
        context_.PanelLevel().SetLevelID(1, 0);
        context_.Flow().ToLoading();
      }
      break;
    default: break;
  }
}

void MainViewCtrl::RealNameUpdate() {
  MainView* v = _View();
  // Releases the panel once the request is over, whatever its outcome; hiding it is left to
  // CloseRealName.
  if (v && v->realName.Checking() && !RealNameVerify::Instance().bStartHttpRealName) v->realName.SetChecking(false);
}

void MainViewCtrl::ShowRealNameIfNeeded() {
  MainView* v = _View();
  if (!v || RealNameVerify::Instance().CountsAsVerified()) return;
  v->realName.SetShown(true);
  // A request may already be running when the panel appears; it then opens greyed.
  v->realName.SetChecking(RealNameVerify::Instance().bStartHttpRealName);
  context_.Board().SetControlBuild(false);
}

}  // namespace game
