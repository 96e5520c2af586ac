/*
 * Shows short rising tips, with one template toast for the newest text and copies for those still
 * on their way. Bind has to come first, since Show does nothing without a template. When Show
 * finds the template busy, it passes the template's text and position to a copy and restarts the
 * template from the origin. Both go through Rise, and a finished copy goes into m_tipsItemPool,
 * where TakeCopy looks first.
 */
#include "game/views/TipToasts.h"

#include <algorithm>

#include "Frame/messages/MessageCtrl.h"
#include "engine/ui/UINode.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
// A node shaped like `from`: its rectangle, and its image or text as drawn.
tt::RectTransform* CopyNode(tt::RectTransform* from, tt::Transform* parent) {
  tt::GameObject* go = tt::CreateUINode(from->gameObject()->name());
  go->setLayer(from->gameObject()->layer());  // drawn with the view it joins
  auto* rt = static_cast<tt::RectTransform*>(go->transform());
  rt->SetParent(parent, false);
  rt->setAnchors(from->anchorMin(), from->anchorMax());
  rt->setPivot(from->pivot());
  rt->setSizeDelta(from->sizeDelta());
  rt->setAnchoredPosition(from->anchoredPosition());
  if (auto* img = from->gameObject()->GetComponent<tt::Image>()) {
    auto* copy = go->AddComponent<tt::Image>();
    copy->SetSpriteByName(img->spriteName());
    copy->type = img->type;
    copy->setColor(img->color());
    // Tips must not catch clicks meant for what lies under them.
    copy->raycastTarget = false;
  }
  if (auto* text = from->gameObject()->GetComponent<tt::Text>()) {
    auto* copy = go->AddComponent<tt::Text>();
    copy->setFontSize(text->fontSize());
    copy->setAlignment(text->alignment());
    copy->setWrap(text->wrap());
    copy->setColor(text->color());
    copy->raycastTarget = false;
  }
  return rt;
}

bool Busy(tt::RectTransform* rt) { return rt && rt->gameObject()->activeSelf(); }
}  // namespace

void TipToasts::Bind(tt::RectTransform* parent, tt::RectTransform* tmpl) {
  parent_ = parent;
  newest_.rt = tmpl;
  if (tmpl) {
    if (auto* text = dynamic_cast<tt::RectTransform*>(tmpl->Find("Text")))
      newest_.text = text->gameObject()->GetComponent<tt::Text>();
    tmpl->gameObject()->SetActive(false);
  }
}

TipToasts::Toast TipToasts::TakeCopy() {
  // A pooled copy is already in copies_; adding it again would make showing() count it twice.
  if (!m_tipsItemPool.empty()) {
    Toast t = m_tipsItemPool.back();
    m_tipsItemPool.pop_back();
    return t;
  }
  Toast t;
  tt::RectTransform* tmpl = newest_.rt.get();
  // The empty Toast tells Show to go on without a copy, so the old tip is simply replaced.
  if (!tmpl || !parent_) return t;
  t.rt = CopyNode(tmpl, parent_.get());
  if (auto* text = dynamic_cast<tt::RectTransform*>(tmpl->Find("Text")))
    t.text = CopyNode(text, t.rt.get())->gameObject()->GetComponent<tt::Text>();
  copies_.push_back(t);
  return t;
}

void TipToasts::Show(const std::string& text) {
  tt::RectTransform* rt = newest_.rt.get();
  if (!rt) return;
  if (Busy(rt)) {
    // The tip on screen goes on rising in a copy; the template takes the new one.
    Toast older = TakeCopy();
    if (tt::RectTransform* o = older.rt.get()) {
      // The position must be set before Rise, which works out the remaining time from it.
      o->setAnchoredPosition(rt->anchoredPosition());
      views::SetText(older.text.get(), newest_.text ? newest_.text->text() : "");
      o->gameObject()->SetActive(true);
      Rise(older, true);
    }
  }
  // Otherwise the old rise would keep moving the template and hide the new tip at its end.
  tt::Tween::Kill(rt);
  rt->setAnchoredPosition({0, 0});
  views::SetText(newest_.text.get(), text);
  rt->gameObject()->SetActive(true);
  Rise(newest_, false);
}

void TipToasts::Rise(const Toast& t, bool recycle) {
  tt::RectTransform* rt = t.rt.get();
  // At y = 150 `left` is 1 - 150/300 = 0.5, so half a second remains. The clamp keeps the duration
  // between 0 and kRiseSeconds.
  const float left = std::clamp(1 - rt->anchoredPosition().y / kRise, 0.0f, 1.0f);
  views::MoveTo(rt, {0, kRise}, kRiseSeconds * left).OnComplete([this, t, recycle] {
    if (!t.rt) return;
    t.rt->gameObject()->SetActive(false);
    if (recycle) m_tipsItemPool.push_back(t);
  });
}

int TipToasts::showing() const {
  int n = Busy(newest_.rt.get()) ? 1 : 0;
  for (const Toast& t : copies_) n += Busy(t.rt.get());
  return n;
}

namespace views {
void ShowTip(const std::string& text) { MessageSend::Send(MainMes::ShowTips, {text}); }
}  // namespace views

}  // namespace game
