#pragma once
// Components by type name, so object templates (JSON) can name the components an
// object carries: {"type": "SphereCollider", "radius": 0.5}. Each engine part
// registers its own component types (physics, rendering, UI, ...) at start-up
// through TT_REGISTER_COMPONENT; the template loader only looks names up.
#include <functional>
#include <map>
#include "engine/core/Json.h"
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace tt {

class ComponentRegistry {
 public:
  // Adds the component to `obj` and configures it from `props` (the template's
  // object for that component, "type" included). Returns null and sets `error`
  // on bad properties; must never throw.
  using Factory = std::function<Component*(GameObject* obj, const Json& props, std::string& error)>;

  static void Register(const std::string& type, Factory f);
  static const Factory* Find(const std::string& type);
  static std::vector<std::string> Types();
};

// Registers a factory from a static initialiser in the component's own file.
// Static libraries drop unreferenced objects, so each module also exposes a
// `void LinkXxxComponents()` that the app calls once (see app/Components.cpp).
#define TT_REGISTER_COMPONENT(TypeName, ...)                                             \
  static const bool tt_registered_##TypeName = [] {                                      \
    ::tt::ComponentRegistry::Register(#TypeName, __VA_ARGS__);                           \
    return true;                                                                         \
  }()

}  // namespace tt
