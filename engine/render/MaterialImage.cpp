/*
 * Gives an image its private material on request, and queues one custom draw item pointing back to
 * the image.
 */
#include "engine/render/MaterialImage.h"

namespace tt {

Material* MaterialImage::material() {
  if (!material_) {
    material_ = std::make_shared<Material>();
    own_ = true;
  } else if (!own_) {
    // Cloned once; editing the shared material would change its other users too.
    material_ = material_->Clone();
    own_ = true;
  }
  return material_.get();
}

void MaterialImage::AppendUIDraw(const UIDrawContext& ctx) {
  if (!material_) return;
  UIDrawItem& it = ctx.items->emplace_back();
  it.kind = UIDrawItem::Kind::Custom;
  it.object = gameObject();
  ctx.Place(it, ctx.rect);
  it.color = DrawColor(ctx.alpha);
  it.customKind = kCustomKind;
  it.customData = this;
}

}  // namespace tt
