// The main screen's side of the town: the flight of a chest's
// rewards to the gold bar and the bottom of the screen.
#include "Frame/ui/UIManager.h"
#include "engine/anim/Animator.h"
#include "engine/tween/TransformTweens.h"
#include "game/hub/CameraLogic.h"
#include "game/views/MainView.h"
#include "game/views/TownViews.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {

constexpr float kHoldSeconds = 0.5f;
constexpr float kFlySeconds = 1.0f;
constexpr float kFlyScale = 0.75f;
constexpr tt::Vector2 kBottomCentre{0, -900};

const char* GiftPath(int k) { return k == 0 ? "gift0" : "gift1"; }

}  // namespace

void MainViewCtrl::SetGiftIconPos(tt::Vector3 pos0, tt::Vector3 pos1) {
  MainView* v = _View();
  if (!v) return;
  const tt::Vector3 at[2] = {pos0, pos1};
  for (int k = 0; k < 2; ++k)
    if (tt::Transform* gift = v->FindNode(GiftPath(k))) {
      tt::Tween::Kill(gift);
      gift->setPosition(at[k]);
      views::SetScale(gift, 1);
      gift->setLocalRotation(tt::Quaternion::identity());
      gift->gameObject()->SetActive(true);
    }
}

void MainViewCtrl::GetGiftIcon(int32_t id, const std::string& sprite) {
  MainView* v = _View();
  if (!v) return;
  // The gold goes to the first icon, every item to the second.
  auto* icon = v->Find<tt::Image>(GiftPath(id == chest::kGoldID ? 0 : 1));
  if (icon) icon->SetSpriteByName(sprite);
}

void MainViewCtrl::GiftAnimation() {
  MainView* v = _View();
  auto over = [c = &context_] {
    if (BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl()) bar->SetOver();
    c->Town().ShowCreate();
  };
  if (!v || !v->IsOpen()) {
    over();
    return;
  }
  tt::Vector2 goldAt = kBottomCentre;
  if (tt::Transform* gold = v->FindNode("Bar_Gold/g_Img"); gold && v->goldBar && views::RT(v->FindNode("gift0"))) {
    const tt::Vector3 local = v->FindNode("gift0")->parent()->InverseTransformPoint(gold->position());
    // After a win the bars are still up and away: they come back for the gold, which
    // flies to where the gold bar will stand.
    const tt::Vector2 away = v->goldHome - v->goldBar->anchoredPosition();
    if (away.SqrMagnitude() > 1) v->BandsIn();
    goldAt = tt::Vector2{local.x, local.y} + away;
  }
  const tt::Vector2 home = v->giftIconPos;
  for (int k = 0; k < 2; ++k) {
    tt::RectTransform* gift = views::RT(v->FindNode(GiftPath(k)));
    if (!gift) {
      if (k == 1) over();
      continue;
    }
    tt::Ref<tt::RectTransform> keep(gift);
    auto reset = [keep, home] {
      if (tt::RectTransform* g = keep.get()) {
        g->gameObject()->SetActive(false);
        g->setAnchoredPosition(home);
        views::SetScale(g, 1);
        g->setLocalRotation(tt::Quaternion::identity());
      }
    };
    tt::Sequence seq = tt::Sequence::Create();
    seq.Append(views::MoveTo(gift, gift->anchoredPosition(), kHoldSeconds));
    seq.Append(views::MoveTo(gift, k == 0 ? goldAt : kBottomCentre, kFlySeconds).SetEase(tt::Ease::OutQuart));
    seq.Join(tt::DOLocalRotate(gift, {0, 0, 720}, kFlySeconds, tt::RotateMode::FastBeyond360));
    seq.Join(views::ScaleTo(gift, kFlyScale, kFlySeconds));
    seq.SetTarget(gift);
    if (k == 0) {
      tt::Ref<tt::Transform> goldIcon(v->FindNode("Bar_Gold/g_Img"));
      seq.OnComplete([goldIcon, reset] {
        if (goldIcon)
          if (auto* a = goldIcon->gameObject()->GetComponent<tt::Animator>()) a->SetTrigger("getGold");
        reset();
      });
    } else {
      seq.OnComplete([over, reset] {
        over();
        reset();
      });
    }
  }
}

}  // namespace game
