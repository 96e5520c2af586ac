/*
 * Turns the canvas trees into two flat lists on each late phase: items to draw and areas that can
 * be hit. Rebuild gathers the enabled root canvases, sorts them, places each one against the
 * screen or its camera, and lets Walk descend the nodes while handing down matrix, alpha,
 * hittability and clip. Hit entries point into the draw list by index, so both lists are cleared
 * and refilled together. The raycasts read the hit list from the back, so the last thing drawn is
 * found first, and they answer for the state of the latest rebuild.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace tt {

namespace {
// Being local to the function, the list is created on first use and so exists before the first
// canvas registers. It does not own the canvases.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;  // canvases remove themselves; empty after teardown
  return all;
}

// The tolerance keeps UpdatePlacement from writing the transform again over mere rounding noise.
bool Near(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// Out may be the same object as an input, as in Walk, because the corners are computed before it
// is written. Spans 0 to 10 and 5 to 20 give x 5, width 5. Without overlap the result has a zero
// side, and rectangles that merely touch return false.
bool Overlaps(const Rect& a, const Rect& b, Rect& out) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  return x1 > x0 && y1 > y0;
}

// Point in a convex quad given in either winding.
bool InQuad(const Vector2 q[4], Vector2 p) {
  // The cross product tells on which side of each edge the point lies; inside, all the edges
  // agree, whichever way the corners run.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = q[i], b = q[(i + 1) % 4];
    float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // A point on an edge's line takes neither side, so the border counts as inside.
    if (std::fabs(c) < 1e-6f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
// Erasing keeps the others in creation order, which is the order Rebuild falls back on for equal
// sortingOrder.
Canvas::~Canvas() { std::erase(Registry(), this); }
const std::vector<Canvas*>& Canvas::All() { return Registry(); }

// Null when the canvas sits on a plain Transform; Rebuild leaves such canvases out.
RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Only enabled canvases above count, so disabling a parent canvas turns a nested one into a root
// of its own.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

// Null also when a camera mode has no camera set, in which case UpdatePlacement lays the canvas
// out as an overlay.
const Camera* Canvas::eventCamera() const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  return worldCamera.get();
}

// Fits a screen or camera canvas to the screen size and leaves world-space ones where they are.
// Each property is written only when it differs, so a settled canvas is not touched.
void Canvas::UpdatePlacement() {
  auto* rt = rectTransform();
  if (!rt || renderMode == RenderMode::WorldSpace) return;
  Vector2 design{float(Screen::width), float(Screen::height)};
  // The anchors matter as well as the size, because sizeDelta equals the real size only while both
  // anchors coincide.
  if (rt->sizeDelta() != design || rt->anchorMin() != rt->anchorMax()) {
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setSizeDelta(design);
  }
  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->setPivot({0.5f, 0.5f});

  // Without a camera one unit is one pixel, and centring at half the size puts the lower-left
  // corner on the origin.
  Vector3 pos{design.x * 0.5f, design.y * 0.5f, 0};
  Quaternion rot = Quaternion::identity();
  float s = 1;
  const Camera* cam = eventCamera();
  if (cam) {
    Transform* ct = cam->transform();
    float d = planeDistance;
    float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                         : 2 * d * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // Scales the canvas to fill the view height at planeDistance. With a 60 degree field of view
    // at distance 10 that height is 2 * 10 * tan(30) = 11.55, so a 1920 high canvas gets a scale
    // of about 0.006.
    s = viewHeight / design.y;
    rot = ct->rotation();
    pos = ct->position() + rot * Vector3{0, 0, d};
  }
  if (!Near(rt->position(), pos)) rt->setPosition(pos);
  if (Quaternion::Angle(rt->rotation(), rot) > 1e-3f) rt->setRotation(rot);
  Vector3 ls = rt->lossyScale();
  if (!Near(ls, {s, s, s})) {
    // The wanted scale is in world terms, so the parent's share is divided out: 1 under a parent
    // scaled by 2 becomes a local 0.5.
    Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3{1, 1, 1};
    rt->setLocalScale({s / parentScale.x, s / parentScale.y, s / parentScale.z});
  }
}

// ---- UISystem ----

UISystem& UISystem::Get() { return Instance(); }

void UISystem::Install() {
  // Repeated calls add no second hook within one process generation; a new generation installs it
  // again.
  if (installedGen_ == ProcessState::Generation()) return;
  installedGen_ = ProcessState::Generation();
  Engine::Get().AddHook(Phase::Late, "UI", [] { UISystem::Get().Rebuild(); });
}

void UISystem::Rebuild() {
  ++rebuilds_;
  // Clearing keeps the capacity, so a steady UI rebuilds without growing these lists.
  items_.clear();
  hits_.clear();
  roots_.clear();
  hidden_ = 0;
  for (Canvas* c : Canvas::All())
    if (c->isActiveAndEnabled() && c->isRootCanvas() && c->rectTransform()) roots_.push_back(c);
  // Stable insertion sort: a few canvases, and std::stable_sort would allocate.
  for (size_t a = 1; a < roots_.size(); ++a)
    for (size_t b = a; b > 0 && roots_[b]->sortingOrder < roots_[b - 1]->sortingOrder; --b) std::swap(roots_[b], roots_[b - 1]);

  for (Canvas* c : roots_) {
    // Must come first, as the matrices and rectangles below are read from the transform it may
    // move.
    c->UpdatePlacement();
    RectTransform* rt = c->rectTransform();
    UIDrawContext ctx;
    ctx.items = &items_;
    ctx.canvas = c;
    ctx.camera = c->eventCamera();
    ctx.worldSpace = c->renderMode == RenderMode::WorldSpace;
    ctx.screenFromCanvas = !ctx.worldSpace;
    if (ctx.screenFromCanvas) {
      Rect r = rt->rect();
      // Shifts the origin to the rectangle's corner: with a centred pivot and width 1080, r.x is
      // -540 and 540 is added.
      ctx.worldToCanvas = Matrix4::Translate({-r.x, -r.y, 0}) * rt->worldToLocalMatrix();
    }
    // Starts from the parent because Walk multiplies in the root's own local matrix itself.
    Matrix4 parentWorld = rt->parent() ? rt->parent()->localToWorldMatrix() : Matrix4::Identity();
    Walk(rt, parentWorld, rt->parentRect(), 1.0f, true, false, Rect{}, ctx, c);
  }
  // Room for the views kept hidden (built ahead, closed): showing one grows no list.
  // Grown by doubling, as a push would, so that a count moving up and down a little
  // (texts shown and hidden in play) does not reserve again.
  const size_t need = items_.size() + hidden_;
  // With 90 items, 30 hidden and room for 100, the need is 120 and the list grows to 200.
  if (items_.capacity() < need) items_.reserve(std::max(need, 2 * items_.capacity()));
  if (hits_.capacity() < hits_.size() + hidden_) hits_.reserve(std::max(hits_.size() + hidden_, 2 * hits_.capacity()));
}

// Sorts a node's components by role and keeps the result on its RectTransform, reusing it while
// the count and the last component are unchanged. Plain transforms share scratch_, so that
// reference holds only until the next such call; Walk is done with it before it recurses.
const UINodeComponents& UISystem::Components(GameObject* go, RectTransform* rt) {
  UINodeComponents& c = rt ? rt->uiComponents() : scratch_;
  size_t n = go->componentCount();
  if (rt && c.count == n && (n == 0 || c.last == go->componentAt(n - 1))) return c;
  c.count = n;
  c.last = n ? go->componentAt(n - 1) : nullptr;
  c.graphic = nullptr;
  c.group = nullptr;
  c.raycaster = nullptr;
  c.mask = nullptr;
  c.selectable = nullptr;
  c.drawables.clear();
  for (size_t i = 0; i < n; ++i) {
    Component* comp = go->componentAt(i);
    // The first component of each kind wins. The branches exclude each other, so a Graphic that is
    // also an IUIDrawable is not drawn a second time through the drawables.
    if (auto* g = dynamic_cast<CanvasGroup*>(comp)) c.group = c.group ? c.group : g;
    else if (auto* r = dynamic_cast<GraphicRaycaster*>(comp)) c.raycaster = c.raycaster ? c.raycaster : r;
    else if (auto* m = dynamic_cast<RectMask2D*>(comp)) c.mask = c.mask ? c.mask : m;
    else if (auto* gr = dynamic_cast<Graphic*>(comp)) {
      if (!c.graphic) c.graphic = gr;
    } else if (auto* sel = dynamic_cast<Selectable*>(comp)) {
      c.selectable = c.selectable ? c.selectable : sel;
    } else if (auto* d = dynamic_cast<IUIDrawable*>(comp)) {
      c.drawables.push_back(d);
    }
  }
  return c;
}

void UISystem::Walk(Transform* t, const Matrix4& parentWorld, const Rect& parentRect, float alpha, bool hittable,
                    bool clipped, Rect clip, UIDrawContext& ctx, const Canvas* root) {
  GameObject* go = t->gameObject();
  // Returning here drops the whole subtree, not just this node.
  if (!go->activeSelf() || go->isDestroying()) return;
  // Built from the matrix passed down rather than read from the transform, since that one may
  // carry the press scale of a held ancestor.
  Matrix4 world = parentWorld * Matrix4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  auto* rt = dynamic_cast<RectTransform*>(t);
  const Rect rect = rt ? rt->RectIn(parentRect) : Rect{};

  const UINodeComponents& comps = Components(go, rt);
  Graphic* graphic = comps.graphic && comps.graphic->enabled() ? comps.graphic : nullptr;
  if (CanvasGroup* g = comps.group; g && g->enabled()) {
    // Group alphas multiply, so 0.5 inside 0.5 gives 0.25, unless the group opts out of its
    // parents. Hittability is different: once switched off above, nothing below can switch it on
    // again.
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    if (!g->blocksRaycasts) hittable = false;
  }
  if (comps.raycaster) hittable = hittable && comps.raycaster->enabled();
  bool maskHere = comps.mask && comps.mask->enabled();

  // The context is shared by the whole walk and overwritten by the children, so each node sets its
  // fields afresh and draws before descending.
  ctx.localToWorld = world;
  ctx.rect = rect;
  ctx.alpha = alpha;
  if (maskHere && rt) {
    // A throwaway item is placed just to learn the mask's bounds on screen. Nested masks
    // intersect, and the new clip also applies to this node's own graphic.
    UIDrawItem probe;
    ctx.clipped = false;
    ctx.Place(probe, rect);
    Rect r = probe.screenBounds;
    if (clipped) Overlaps(clip, r, r);
    clipped = true;
    clip = r;
  }
  ctx.clipped = clipped;
  ctx.clip = clip;

  // A held button draws (with its children) scaled about its centre.
  const float press = comps.selectable && comps.selectable->enabled()
                          ? comps.selectable->PressVisualScale(Time::unscaledTime())
                          : 1.0f;
  // A node on a masked-out layer is not drawn, but its children are still walked and tested by
  // their own layers.
  bool visible = (root->layerMask >> go->layer()) & 1u;
  if (!visible && graphic) ++hidden_;
  if (visible) {
    if (graphic) {
      size_t before = items_.size();
      graphic->AppendUIDraw(ctx);
      // The hit area comes from the graphic's first item and is stored before the press scaling,
      // so a held button keeps its full touch area while it looks smaller.
      if (items_.size() > before && hittable && graphic->raycastTarget) {
        const UIDrawItem& it = items_[before];
        hits_.push_back({int(before), graphic, root, {it.screen[0], it.screen[1], it.screen[2], it.screen[3]},
                         it.screenBounds});
      }
      if (press != 1.0f)
        for (size_t i = before; i < items_.size(); ++i) ScaleAboutCentre(items_[i], press);
    }
    // Other drawables on the node (particles, trails): after its graphic.
    for (IUIDrawable* d : comps.drawables)
      if (auto* c = dynamic_cast<Component*>(d); c && c->enabled()) d->AppendUIDraw(ctx);
  }

  // Gives the children the same scaling about the rectangle's centre. With press 0.9 and a
  // rectangle from 0 to 100, a child point at 100 moves to 50 + 50 * 0.9 = 95.
  if (press != 1.0f && rt) {
    const Vector3 c{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0};
    world = world * Matrix4::Translate(c) * Matrix4::Scale({press, press, 1}) * Matrix4::Translate(-c);
  }
  for (int i = 0; i < t->childCount(); ++i)
    Walk(t->GetChild(i), world, rect, alpha, hittable, clipped, clip, ctx, root);
}

// Takes the midpoint of opposite corners 0 and 2 as the centre, for screen and world alike. Bounds
// from 0 to 100 scaled by 0.9 become x 5, width 90.
void UISystem::ScaleAboutCentre(UIDrawItem& it, float s) {
  Vector2 c = (it.screen[0] + it.screen[2]) * 0.5f;
  Vector3 w = (it.world[0] + it.world[2]) * 0.5f;
  for (int k = 0; k < 4; ++k) {
    it.screen[k] = c + (it.screen[k] - c) * s;
    it.world[k] = w + (it.world[k] - w) * s;
  }
  it.screenBounds = {c.x + (it.screenBounds.x - c.x) * s, c.y + (it.screenBounds.y - c.y) * s, it.screenBounds.width * s,
                     it.screenBounds.height * s};
}

// The cheap rectangle tests come before the exact quad test, which matters for rotated graphics
// whose bounds are larger than their shape.
bool UISystem::HitsEntry(const HitEntry& e, Vector2 p) const {
  const UIDrawItem& it = items_[e.drawIndex];
  if (it.clipped && !it.clip.Contains(p)) return false;
  if (!e.bounds.Contains(p)) return false;
  return InQuad(e.quad, p);
}

bool UISystem::Raycast(Vector2 p, UIHit& hit) const {
  for (size_t k = hits_.size(); k-- > 0;) {
    const HitEntry& e = hits_[k];
    if (!HitsEntry(e, p)) continue;
    hit.graphic = e.graphic.get();
    // The graphic may have gone since the rebuild; the search then carries on with what lies
    // beneath.
    if (!hit.graphic) continue;
    hit.object = hit.graphic->gameObject();
    hit.drawIndex = e.drawIndex;
    hit.canvas = e.canvas;
    hit.camera = e.canvas->eventCamera();
    return true;
  }
  return false;
}

// Replaces the contents of out with all hits, topmost first, skipping graphics that no longer
// exist.
void UISystem::RaycastAll(Vector2 p, std::vector<UIHit>& out) const {
  out.clear();
  for (size_t k = hits_.size(); k-- > 0;) {
    const HitEntry& e = hits_[k];
    Graphic* g = e.graphic.get();
    if (!g || !HitsEntry(e, p)) continue;
    out.push_back({g, g->gameObject(), e.drawIndex, e.canvas, e.canvas->eventCamera()});
  }
}

}  // namespace tt
