#pragma once
// A UI graphic drawn by a material's shader instead of a sprite, in its node's
// place among the other UI items. The UI pass knows the Energy shader: a glass
// sphere filling the rectangle, liquid of the material's colour up to
// "_EnergyValue" (0 ... 1) with a moving surface, flashed white by "_AnimLerp".
// Other shaders draw the plain rectangle in the material's colour.
//
//   {"type": "MaterialImage", "material": "Materials/EnergySphere.mat"}
#include <memory>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace tt {

class MaterialImage : public Graphic {
 public:
  // The UIDrawItem::customKind of its items (customData is the MaterialImage).
  static constexpr int kCustomKind = 0x4D49;  // "MI"

  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void setSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    own_ = false;
  }
  // This image's own copy of the material, made on first use.
  Material* material();

  void AppendUIDraw(const UIDrawContext& ctx) override;

 private:
  std::shared_ptr<Material> material_;
  bool own_ = false;
};

}  // namespace tt
