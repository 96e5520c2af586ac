#include "engine/scene/ComponentRegistry.h"
#include "game/entities/EntityBase.h"

namespace game {

namespace {

// {"type": "UnitBehaviour", "trail": "Trail", "numberParent": "Model/Number", ...}:
// each reference is a "/" path below the object ("" for the object itself); a
// missing key falls back to the first such component in the tree, or to the child
// "Number", "Effect" or "Select".
bool ReadPath(const tt::Json& props, const char* key, std::optional<std::string>& out, std::string& error) {
  auto it = props.find(key);
  if (it == props.end()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" must be a path string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

tt::Component* MakeUnitBehaviour(tt::GameObject* obj, const tt::Json& props, std::string& error) {
  UnitBehaviour::Paths paths;
  if (!ReadPath(props, "trail", paths.trail, error) || !ReadPath(props, "effect", paths.effect, error) ||
      !ReadPath(props, "meshRenderer", paths.meshRenderer, error) ||
      !ReadPath(props, "numberParent", paths.numberParent, error) ||
      !ReadPath(props, "animator", paths.animator, error) || !ReadPath(props, "select", paths.select, error) ||
      !ReadPath(props, "particleSystem", paths.particleSystem, error))
    return nullptr;
  auto* unit = obj->AddComponent<UnitBehaviour>();
  unit->paths = std::move(paths);
  return unit;
}

}  // namespace

void LinkEntityComponents() {
  static const bool once = [] {
    tt::ComponentRegistry::Register("UnitBehaviour", MakeUnitBehaviour);
    return true;
  }();
  (void)once;
}

}  // namespace game
