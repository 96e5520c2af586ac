/*
 * Moves a content rectangle inside a viewport by drag, glide and edge spring. OnBeginDrag records
 * where the pointer and the content started, OnDrag places the content relative to that, and
 * Update takes over after release, using the velocity it sampled during the drag. The edge logic
 * works on the view and content bounds in the viewport's local space, so UpdateBounds has to run
 * after the content moves and before CalculateOffset is asked for a correction. Update also raises
 * onValueChanged, by comparing the position with the one it stored last frame.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"

namespace tt {

namespace {

// Turns a pull past the edge into a smaller visible one that approaches viewSize but never reaches
// it, with the sign of `over`. For 100 past the edge of a 1000 view: (1 - 1 / 1.055) * 1000, about
// 52.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// One step of a critically damped spring towards the target. `velocity` is both input and output,
// so the caller must carry it from frame to frame; dt must be above 0 because of the division
// below.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // Polynomial approximation of e^-x, which stays between 0 and 1 for positive x, so a long frame
  // does not make the spring diverge.
  float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // True when the step reached or passed the target from the side it started on; the value then
  // lands on the target and the velocity becomes 0.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::contentRect() const {
  // The result is cached in `content`, hence the const_cast. A path that finds nothing leaves it
  // null, so the lookup is tried again on the next call.
  if (!content && !contentPath.empty())
    const_cast<ScrollRect*>(this)->content = dynamic_cast<RectTransform*>(transform()->Find(contentPath));
  return content.get();
}

RectTransform* ScrollRect::viewRect() const {
  if (!viewport && !viewportPath.empty())
    const_cast<ScrollRect*>(this)->viewport = dynamic_cast<RectTransform*>(transform()->Find(viewportPath));
  if (auto* v = viewport.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = contentRect();
  if (!view || !c) return;
  Rect vr = view->rect();
  viewMin_ = {vr.x, vr.y};
  viewMax_ = {vr.x + vr.width, vr.y + vr.height};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  Matrix4 toView = view->worldToLocalMatrix();
  Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  // Going through world space takes the content's own scale and rotation into account; the result
  // is the axis-aligned box around the four corners.
  for (auto& w : corners) {
    Vector3 l = toView.MultiplyPoint3x4(w);
    mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
    mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
  }
  // Content smaller than the view behaves as if it were as large, around its pivot.
  Vector2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float& cmin = axis ? mn.y : mn.x;
    float& cmax = axis ? mx.y : mx.x;
    float vsize = axis ? vr.height : vr.width;
    float diff = vsize - (cmax - cmin);
    // With a view 500 high, content 300 high and pivot y 1, diff is 200 and all of it goes below,
    // so the content rests against the top edge.
    if (diff > 0) {
      float p = axis ? pivot.y : pivot.x;
      cmin -= diff * p;
      cmax += diff * (1 - p);
    }
  }
  contentMin_ = mn;
  contentMax_ = mx;
}

// Returns the shift that closes the gap at an edge once the content has moved by `delta`, or zero
// if there is none. With a view top at 500 and a content top at 450, off.y is 50. UpdateBounds
// makes the content at least as large as the view, so one edge per axis is enough to correct.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 off{};
  if (movementType == MovementType::Unrestricted) return off;
  Vector2 mn = contentMin_ + delta, mx = contentMax_ + delta;
  if (horizontal) {
    if (mn.x > viewMin_.x) off.x = viewMin_.x - mn.x;
    else if (mx.x < viewMax_.x) off.x = viewMax_.x - mx.x;
  }
  if (vertical) {
    if (mx.y < viewMax_.y) off.y = viewMax_.y - mx.y;
    else if (mn.y > viewMin_.y) off.y = viewMin_.y - mn.y;
  }
  return off;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = contentRect();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  // A locked axis keeps its current value, whatever the drag or the spring computed for it.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    c->setAnchoredPosition(p);
    UpdateBounds();
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !contentRect()) return;
  UpdateBounds();
  // From the press, not from where the threshold was passed: the content stays
  // under the finger.
  pointerStartLocal_ = {};
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.pressPosition, e.pressEventCamera, pointerStartLocal_);
  contentStartPosition_ = contentRect()->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !isActiveAndEnabled() || !contentRect()) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera, local)) return;
  UpdateBounds();
  // Computed from the start of the drag, not from the last event, so rubber-band corrections do
  // not add up over successive events.
  Vector2 pos = contentStartPosition_ + (local - pointerStartLocal_) * scrollSensitivity;
  Vector2 off = CalculateOffset(pos - contentRect()->anchoredPosition());
  // This puts the content exactly on the edge; the elastic case then gives part of the pull back.
  // Pulled 100 too far in a 1000 view, off is -100 and RubberDelta about -52, so the content ends
  // 52 past the edge.
  pos += off;
  if (movementType == MovementType::Elastic) {
    if (off.x != 0) pos.x -= RubberDelta(off.x, viewMax_.x - viewMin_.x);
    if (off.y != 0) pos.y -= RubberDelta(off.y, viewMax_.y - viewMin_.y);
  }
  SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
}

void ScrollRect::SetContentPositionKeepingMotion(Vector2 p) {
  RectTransform* c = contentRect();
  if (!c) return;
  Vector2 shift = p - c->anchoredPosition();
  c->setAnchoredPosition(p);
  // Both reference points move along: the next OnDrag continues from the new place, and Update
  // does not take the shift for motion, neither in the velocity nor as a value change.
  contentStartPosition_ += shift;
  prevPosition_ += shift;
  UpdateBounds();
}

void ScrollRect::Update() {
  RectTransform* c = contentRect();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  Vector2 off = CalculateOffset({});
  if (!dragging_ && (off != Vector2{} || velocity != Vector2{})) {
    Vector2 pos = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis ? velocity.y : velocity.x;
      float& p = axis ? pos.y : pos.x;
      float o = axis ? off.y : off.x;
      if (movementType == MovementType::Elastic && o != 0) {
        float speed = v;
        p = SmoothDamp(p, p + o, speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        v = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, so 0.135 keeps 13.5% whatever the
        // frame rate. Speeds below 1 unit per second are cut to 0 so the glide ends.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    // The bounds still describe the content's current place, so the planned move is passed as the
    // delta.
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
    SetContentAnchoredPosition(pos);
  }
  if (dragging_ && inertia && hasPrev_) {
    Vector2 nv = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends in the newest drag speed, about 17% per frame at 60 frames per second, so one uneven
    // frame does not decide the glide after release.
    velocity = Vector2::Lerp(velocity, nv, dt * 10);
  }
  Vector2 now = c->anchoredPosition();
  if (hasPrev_ && now != prevPosition_) onValueChanged.Invoke(normalizedPosition());
  prevPosition_ = now;
  hasPrev_ = true;
}

Vector2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  Vector2 r;
  float hx = (contentMax_.x - contentMin_.x) - (viewMax_.x - viewMin_.x);
  float hy = (contentMax_.y - contentMin_.y) - (viewMax_.y - viewMin_.y);
  // The share of the hidden length that lies before the view's near edge. With a view of 0 to 500
  // and content of -700 to 500, 700 is hidden and the result is 1. When nothing is hidden the
  // result is either 0 or 1, which avoids dividing by zero.
  r.x = hx > 0.001f ? (viewMin_.x - contentMin_.x) / hx : (viewMin_.x > contentMin_.x ? 1.0f : 0.0f);
  r.y = hy > 0.001f ? (viewMin_.y - contentMin_.y) / hy : (viewMin_.y > contentMin_.y ? 1.0f : 0.0f);
  return r;
}

void ScrollRect::setNormalizedPosition(Vector2 v) {
  setHorizontalNormalizedPosition(v.x);
  setVerticalNormalizedPosition(v.y);
}

void ScrollRect::setVerticalNormalizedPosition(float v) {
  RectTransform* c = contentRect();
  if (!c) return;
  UpdateBounds();
  float hidden = (contentMax_.y - contentMin_.y) - (viewMax_.y - viewMin_.y);
  // The inverse of normalizedPosition: with 700 hidden and v = 1 the content's lower edge belongs
  // 700 below the view's. The position is written directly to the content, so it also applies when
  // `vertical` is off.
  float wantMin = viewMin_.y - v * hidden;
  Vector2 p = c->anchoredPosition();
  p.y += wantMin - contentMin_.y;
  c->setAnchoredPosition(p);
  UpdateBounds();
}

void ScrollRect::setHorizontalNormalizedPosition(float v) {
  RectTransform* c = contentRect();
  if (!c) return;
  UpdateBounds();
  float hidden = (contentMax_.x - contentMin_.x) - (viewMax_.x - viewMin_.x);
  float wantMin = viewMin_.x - v * hidden;
  Vector2 p = c->anchoredPosition();
  p.x += wantMin - contentMin_.x;
  c->setAnchoredPosition(p);
  UpdateBounds();
}

}  // namespace tt
