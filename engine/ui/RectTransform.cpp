/*
 * Keeps a node's local position in step with its anchors, pivot, anchored position and size delta.
 * Each setter stores its value and ends in Apply, which writes the local x and y and, when the
 * size has changed, runs Apply on the children so the layout travels down the tree. Moves made
 * directly on the local position come back through OnLocalChanged, which recomputes the anchored
 * position instead. The utility functions at the end intersect a screen ray with a rectangle's
 * plane and convert the hit to its local space.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/Camera.h"

namespace tt {

Rect RectTransform::parentRect() const {
  auto* p = dynamic_cast<const RectTransform*>(parent());
  // With a zero rectangle the anchor terms vanish: the reference point is (0, 0) and the size is
  // just the size delta.
  return p ? p->rect() : Rect{};
}

// Interpolates between the two anchor points by the pivot. With a parent 200 wide at x = -100,
// anchors 0 to 1 and pivot 0.25, the points are -100 and 100 and the reference is -50.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
  Vector2 amin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
  Vector2 amax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
  return {amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
}

Vector2 RectTransform::size() const {
  Rect pr = parentRect();
  return {pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
          pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect RectTransform::RectIn(const Rect& pr) const {
  Vector2 s{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::rect() const { return RectIn(parentRect()); }

Vector2 RectTransform::anchoredPosition() const { return anchored_; }

void RectTransform::Apply() {
  Vector2 ref = AnchorReference(parentRect());
  Vector3 lp = localPosition();
  Vector3 want{ref.x + anchored_.x, ref.y + anchored_.y, lp.z};
  lastParent_ = parent();
  if (want.x != lp.x || want.y != lp.y) {
    // The flag makes OnLocalChanged ignore this write; otherwise it would derive the anchored
    // position again from a value just computed from it.
    applying_ = true;
    setLocalPosition(want);
    applying_ = false;
  }
  Vector2 s = size();
  // The new size is stored before the children are visited, and an unchanged size stops the walk
  // here.
  if (s != lastSize_) {
    lastSize_ = s;
    ApplyChildren();
  }
}

void RectTransform::ApplyChildren() {
  for (int i = 0; i < childCount(); ++i)
    if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) c->Apply();
}

void RectTransform::OnLocalChanged() {
  if (applying_) return;
  if (parent() != lastParent_) {  // re-parented: keep the anchored values
    Apply();
    return;
  }
  Vector2 ref = AnchorReference(parentRect());
  Vector3 lp = localPosition();
  anchored_ = {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::setAnchorMin(Vector2 v) {
  anchorMin_ = v;
  Apply();
}
void RectTransform::setAnchorMax(Vector2 v) {
  anchorMax_ = v;
  Apply();
}
void RectTransform::setAnchors(Vector2 mn, Vector2 mx) {
  anchorMin_ = mn;
  anchorMax_ = mx;
  Apply();
}
void RectTransform::setPivot(Vector2 v) {
  pivot_ = v;
  // A pivot change moves rect() without changing the size, so the old size is discarded to get
  // past the comparison in Apply.
  lastSize_ = {-1, -1};  // children's parent rectangle moved
  Apply();
}
void RectTransform::setAnchoredPosition(Vector2 v) {
  anchored_ = v;
  Apply();
}
void RectTransform::setSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float sz) {
  Rect pr = parentRect();
  Vector2 sd = sizeDelta_;
  // Solves size() for the delta: with a parent 400 wide, anchors 0.25 to 0.75 and a wanted size of
  // 300, the span is 200 and the delta becomes 100.
  if (axis == 0) sd.x = sz - pr.width * (anchorMax_.x - anchorMin_.x);
  else sd.y = sz - pr.height * (anchorMax_.y - anchorMin_.y);
  setSizeDelta(sd);
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  Rect r = rect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.y + r.height, 0};
  out[2] = {r.x + r.width, r.y + r.height, 0};
  out[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  GetLocalCorners(out);
  Matrix4 m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

// ---- RectTransformUtility ----

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 sp, const Camera* cam,
                                                              Vector3& world) {
  if (!rect) return false;
  Vector3 origin, dir;
  if (cam) {
    cam->ScreenPointToRay(sp, origin, dir);
  } else {
    // Without a camera the ray starts far back on z and runs straight along +z, so the hit keeps
    // the screen x and y.
    origin = {sp.x, sp.y, -100000.0f};
    dir = {0, 0, 1};
  }
  Vector3 n = rect->rotation() * Vector3::forward();
  Vector3 p = rect->position();
  float denom = Vector3::Dot(n, dir);
  if (std::fabs(denom) < 1e-8f) return false;
  // Ray and plane: t is the distance from the origin to the plane along n, divided by how much of
  // dir runs along n. The check above keeps the divisor away from zero.
  float t = Vector3::Dot(p - origin, n) / denom;
  world = origin + dir * t;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 sp, const Camera* cam,
                                                              Vector2& local) {
  Vector3 w;
  if (!ScreenPointToWorldPointInRectangle(rect, sp, cam, w)) return false;
  Vector3 l = rect->InverseTransformPoint(w);
  local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 sp, const Camera* cam) {
  Vector2 l;
  return ScreenPointToLocalPointInRectangle(rect, sp, cam, l) && rect->rect().Contains(l);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace tt
