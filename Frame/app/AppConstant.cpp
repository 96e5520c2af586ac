/*
 * Looks up each named engine layer and stores its number, leaving a field unchanged when the
 * lookup fails.
 */
#include "Frame/app/AppConstant.h"

#include <string>

#include "engine/core/Log.h"

namespace {
void Fill(StaticValue<int32_t>& field, const char* name) {
  int layer = tt::Layers::NameToLayer(name);
  if (layer < 0) {
    Log::DebugError(std::string("AppLayers: the engine has no layer \"") + name + "\"");
    return;
  }
  field = layer;
}
}  // namespace

void AppLayers::InitLayers() {
  Fill(Default, "Default");
  Fill(UI, "UI");
  Fill(HideUI, "HideUI");
  Fill(Effect3D, "Effect_3D");
  Fill(Entity, "Entity");
  Fill(Chain, "Chain");
  // Builds a bit mask: layer 10 gives 1 << 10, or 1024.
  RayEntity = tt::Layers::GetMask({"Entity"});
}
