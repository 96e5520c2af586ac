/*
 * Draws a model twice, recovers colour and coverage from the two shots, and scales the result to
 * the icon's size. Open must succeed before Bake, since it makes the camera that Draw moves and
 * recolours. Bake assembles an instance, switches off the excluded nodes and turns the model; Draw
 * then measures what is left in world space, frames it and renders. The instance is destroyed
 * whether or not drawing succeeds, so it cannot show up in the next icon.
 */
#include "tools/atlas/Bake.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/Mesh.h"
#include "engine/render/Render.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layers.h"

namespace atlas {

namespace {

bool Below(tt::Transform* t, tt::Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// Starts inside out, so the first vertex sets all four sides and a box that met no vertex stays
// empty. A single point, with x1 equal to x0, does not count as empty.
struct Bounds {
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  bool empty() const { return x1 < x0; }
};

// The screen-plane extent of every vertex the instance draws (the camera looks
// along +z, so world x and y are the picture's axes).
Bounds DrawnBounds(tt::GameObject* instance) {
  Bounds b;
  for (tt::Renderer* r : tt::Renderer::All()) {
    // All() is not limited to this instance, hence the walk up the parents. Inactive nodes are
    // skipped so that excluded parts do not widen the frame.
    if (!r->isActiveAndEnabled() || !Below(r->transform(), instance->transform())) continue;
    tt::Mesh* mesh = r->drawMesh();
    if (!mesh || !r->sharedMaterial()) continue;
    const tt::Matrix4 m = r->drawMatrix(1);
    for (const tt::Vertex& v : mesh->vertices) {
      tt::Vector3 p = m.MultiplyPoint3x4({v.px, v.py, v.pz});
      b.x0 = std::min(b.x0, p.x);
      b.x1 = std::max(b.x1, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.y1 = std::max(b.y1, p.y);
    }
  }
  return b;
}

}  // namespace

tt::Quaternion ModelRotation(const BakeView& view) {
  // About x a positive angle takes the top away from the camera (+z); about y it
  // brings the +x side towards it.
  using tt::Quaternion, tt::Vector3;
  // The rightmost factor applies first: pose, then yaw, then pitch. Pitch is negated because a
  // positive turn about x would tip the top away.
  return Quaternion::AngleAxis(-view.pitch, Vector3::right()) * Quaternion::AngleAxis(view.yaw, Vector3::up()) *
         Quaternion::Euler(view.pose);
}

bool IconStudio::Open(std::string& error) {
  if (open_) return true;
  tt::WindowOptions w;
  w.title = "Tumble Town icons";
  w.width = 1080;
  w.height = 1920;
  w.hidden = true;
  w.targetFps = 0;
  w.resizable = false;
  if (!tt::Platform::Open(w) || !tt::Render::Start()) {
    error = "no display or no usable OpenGL (run under xvfb-run)";
    return false;
  }
  tt::GameObject* cam = tt::GameObject::Create("Icon Camera");
  cam->transform()->setLocalPosition({0, 0, -50});
  camera_ = cam->AddComponent<tt::Camera>();
  camera_->orthographic = true;
  camera_->nearClipPlane = 1;
  camera_->farClipPlane = 100;
  camera_->cullingMask = tt::Layers::Everything & ~(1u << tt::Layers::UI);
  // The board's light and ambient, so icons match what the player sees.
  tt::GameObject* light = tt::GameObject::Create("Icon Light");
  light->transform()->setLocalEulerAngles({50, -30, 0});
  auto* l = light->AddComponent<tt::Light>();
  l->color = tt::Color::FromHex(0xFFF6EA);
  l->intensity = 0.9f;
  open_ = true;
  return true;
}

void IconStudio::Close() {
  if (!open_) return;
  tt::Render::Stop();
  tt::Platform::Close();
  open_ = false;
}

bool IconStudio::Bake(const std::string& key, const BakeRecipe& recipe, int width, int height, Image& out,
                      std::string& error) {
  auto tpl = tt::Assets::GetTemplate(key, error);
  if (!tpl) return false;
  tt::GameObject* instance = tpl->Instantiate(error);
  if (!instance) return false;
  // Takes the text by value because one caller passes `error` itself, which is then assigned from
  // the copy.
  auto fail = [&](std::string why) {
    error = std::move(why);
    tt::GameObject::DestroyImmediate(instance);
    return false;
  };
  for (const Attachment& a : recipe.attach) {
    tt::Transform* parent = a.under.empty() ? instance->transform() : instance->transform()->Find(a.under);
    if (!parent) return fail("no node " + a.under + " to attach " + a.prefab + " to");
    auto part = tt::Assets::GetTemplate(a.prefab, error);
    tt::GameObject* obj = part ? part->Instantiate(error) : nullptr;
    if (!obj) return fail(error);
    obj->transform()->SetParent(parent, false);
  }
  for (const std::string& path : recipe.exclude) {
    tt::Transform* t = instance->transform()->Find(path);
    if (!t) return fail("no node " + path + " to leave out");
    t->gameObject()->SetActive(false);
  }
  instance->transform()->setLocalRotation(ModelRotation(recipe.view));
  Image big;
  const bool ok = Draw(instance, recipe.view, big, error);
  tt::GameObject::DestroyImmediate(instance);
  if (!ok) return false;
  out = Resample(big, width, height);
  return true;
}

bool IconStudio::Draw(tt::GameObject* instance, const BakeView& view, Image& out, std::string& error) {
  const Bounds b = DrawnBounds(instance);
  if (b.empty()) {
    error = "the model draws nothing";
    return false;
  }
  const tt::Letterbox box = tt::Platform::letterbox();
  // On a 1080 x 1920 box the side is 1080. A model 2.2 units across with margin 0.06 gets extent
  // 2.2 / 0.88 = 2.5 and a half height of 1.25 * 1920 / 1080 = 2.22, so the 1080 pixel square
  // spans 2.5 units.
  const int side = std::min(box.width, box.height);
  // Frame the larger extent in the central square, less the margin.
  const float extent = std::max(b.x1 - b.x0, b.y1 - b.y0) / (1 - 2 * view.margin);
  // Half the view height, with the square crop `side` pixels = `extent` units.
  camera_->orthographicSize = extent * 0.5f * float(box.height) / float(side);
  camera_->transform()->setLocalPosition({(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, -50});

  Image shots[2];
  // Only the background may differ between the passes; any other change would be read as
  // transparency.
  for (int k = 0; k < 2; ++k) {
    const float bg = float(k);
    camera_->backgroundColor = {bg, bg, bg, 1};
    tt::Render::RenderNow();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!tt::Render::ReadPixels(rgba, w, h)) {
      error = "reading the frame failed";
      return false;
    }
    // The central square of the letterbox (ReadPixels rows run top first).
    const int x0 = box.x + (box.width - side) / 2;
    // box.y counts from the bottom while the rows run from the top, hence the flip. A box filling
    // a 1080 x 1920 frame gives row 420.
    const int y0 = (h - box.y - box.height) + (box.height - side) / 2;
    Image& s = shots[k];
    s = Image(side, side);
    for (int y = 0; y < side; ++y)
      std::copy_n(rgba.data() + (size_t(y0 + y) * w + x0) * 4, size_t(side) * 4, s.At(0, y));
  }
  // Over black a pixel shows c·a; over white c·a + (1 − a).
  out = Image(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint8_t *k = shots[0].At(x, y), *w = shots[1].At(x, y);
      // Each channel differs by 255(1 − a), averaged here over three. Black (90, 60, 0) and white
      // (192, 162, 102) differ by 306 of 765, so a = 0.6, red becomes 90 / 0.6 = 150 and the
      // stored alpha is 153.
      const float a = std::clamp(1 - ((w[0] - k[0]) + (w[1] - k[1]) + (w[2] - k[2])) / (3 * 255.0f), 0.0f, 1.0f);
      uint8_t* o = out.At(x, y);
      // At about one step of alpha or less the colour cannot be recovered and becomes 0, which
      // also avoids dividing by zero.
      for (int c = 0; c < 3; ++c) o[c] = uint8_t(a > 0.004f ? std::clamp(std::lround(k[c] / a), 0L, 255L) : 0);
      o[3] = uint8_t(std::lround(a * 255));
    }
  return true;
}

}  // namespace atlas
