/*
 * Maps layer names to numbers and back through one small table, and folds lists of names into bit
 * masks. Names match exactly, case included.
 */
#include "engine/scene/Layers.h"

namespace tt {

namespace {
struct Named {
  const char* name;
  int layer;
};
constexpr Named kLayers[] = {{"Default", Layers::Default}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                             {"UI", Layers::UI},           {"HideUI", Layers::HideUI}, {"Effect_3D", Layers::Effect3D},
                             {"Entity", Layers::Entity},   {"Chain", Layers::Chain}};
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  for (auto& l : kLayers)
    if (name == l.name) return l.layer;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  for (auto& l : kLayers)
    if (layer == l.layer) return l.name;
  return {};
}

uint32_t Layers::GetMask(std::initializer_list<const char*> names) {
  uint32_t m = 0;
  for (auto* n : names) {
    int l = NameToLayer(n);
    // An unknown name adds no bit. "UI" (5) with "Entity" (10) gives 0x20 | 0x400 = 0x420.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace tt
