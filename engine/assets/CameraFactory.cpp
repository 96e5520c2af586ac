// The "Camera" component of templates and scenes.
#include "engine/assets/Template.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Layers.h"

namespace tt {

namespace {

// An absent key returns true and leaves `out` alone, so the caller's default stands.
bool ReadNumber(const nlohmann::json& props, const char* key, float& out, std::string& error) {
  auto it = props.find(key);
  if (it == props.end()) return true;
  if (!it->is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = it->get<float>();
  return true;
}

Component* MakeCamera(GameObject* obj, const nlohmann::json& props, std::string& error) {
  Camera probe;  // defaults, filled and checked before touching the object
  float fov = probe.fieldOfView, size = probe.orthographicSize, nearP = probe.nearClipPlane,
        farP = probe.farClipPlane, depth = probe.depth;
  if (!ReadNumber(props, "fieldOfView", fov, error) || !ReadNumber(props, "orthographicSize", size, error) ||
      !ReadNumber(props, "near", nearP, error) || !ReadNumber(props, "far", farP, error) ||
      !ReadNumber(props, "depth", depth, error))
    return nullptr;
  bool ortho = false;
  if (auto it = props.find("orthographic"); it != props.end()) {
    // The comma form sets `error` and returns null in one statement; Build takes the null as a
    // refusal of the whole instance.
    if (!it->is_boolean()) return error = "\"orthographic\" must be true or false", nullptr;
    ortho = it->get<bool>();
  }
  uint32_t mask = Layers::Everything;
  if (auto it = props.find("cullingMask"); it != props.end()) {
    if (!it->is_array()) return error = "\"cullingMask\" must be a list of layer names", nullptr;
    // A list replaces the default mask instead of adding to it: layers 3 and 5 give 8 | 32 = 40,
    // and an empty list gives 0.
    mask = 0;
    for (auto& n : *it) {
      int layer = n.is_string() ? Layers::NameToLayer(n.get<std::string>()) : -1;
      // Tested before the negative-layer check, because "Everything" need not be a layer name
      // itself.
      if (n.is_string() && n.get<std::string>() == "Everything") {
        mask = Layers::Everything;
        continue;
      }
      if (layer < 0) return error = "unknown layer " + n.dump() + " in \"cullingMask\"", nullptr;
      mask |= 1u << layer;
    }
  }
  CameraClear clear = probe.clearFlags;
  if (auto it = props.find("clearFlags"); it != props.end()) {
    static const std::pair<const char*, CameraClear> kNames[] = {{"Skybox", CameraClear::Skybox},
                                                                 {"SolidColor", CameraClear::SolidColor},
                                                                 {"Depth", CameraClear::Depth},
                                                                 {"Nothing", CameraClear::Nothing}};
    bool found = false;
    // A value that is not a string matches no name and ends in the same error as an unknown one.
    for (auto& [name, value] : kNames)
      if (it->is_string() && it->get<std::string>() == name) clear = value, found = true;
    if (!found) return error = "unknown \"clearFlags\" " + it->dump(), nullptr;
  }
  Color bg = probe.backgroundColor;
  if (auto it = props.find("backgroundColor"); it != props.end()) {
    float c[4];
    if (!ReadFloats(*it, c, 4)) return error = "\"backgroundColor\" must be four numbers", nullptr;
    bg = {c[0], c[1], c[2], c[3]};
  }
  // Defaults are tested too: a "near" given alone is compared with the default far plane. As
  // negated comparisons, these tests also refuse a NaN.
  if (!(nearP > 0) || !(farP > nearP)) return error = "clip planes need 0 < near < far", nullptr;
  if (!(fov > 0 && fov < 180)) return error = "\"fieldOfView\" must lie in (0, 180)", nullptr;

  // The checks that can refuse are all above this line, so a rejected description leaves obj
  // without a camera.
  Camera* cam = obj->AddComponent<Camera>();
  cam->fieldOfView = fov;
  cam->orthographic = ortho;
  cam->orthographicSize = size;
  cam->nearClipPlane = nearP;
  cam->farClipPlane = farP;
  cam->depth = depth;
  cam->cullingMask = mask;
  cam->clearFlags = clear;
  cam->backgroundColor = bg;
  // Unlike the fields above, a value of the wrong type is ignored here and does not refuse the
  // camera.
  if (auto it = props.find("enabled"); it != props.end() && it->is_boolean()) cam->setEnabled(it->get<bool>());
  return cam;
}

}  // namespace

// Validate refuses types the registry does not know, so this has to run before a template is
// checked; FromJson and the AssetSystem constructor both call it. The Find test keeps a "Camera"
// factory that is already there.
void LinkAssetComponents() {
  if (!ComponentRegistry::Find("Camera")) ComponentRegistry::Register("Camera", MakeCamera);
}

}  // namespace tt
