/*
 * Holds the component factories in one map, sorted by type name.
 */
#include "engine/scene/ComponentRegistry.h"

namespace tt {

namespace {
std::map<std::string, ComponentRegistry::Factory>& Table() {
  // Built on first use, because static initialisers in other files call Register in no fixed
  // order.
  static std::map<std::string, ComponentRegistry::Factory> t;
  return t;
}
}  // namespace

// Registering a name again replaces its factory.
void ComponentRegistry::Register(const std::string& type, Factory f) { Table()[type] = std::move(f); }

const ComponentRegistry::Factory* ComponentRegistry::Find(const std::string& type) {
  auto it = Table().find(type);
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Types() {
  std::vector<std::string> out;
  for (auto& [k, v] : Table()) out.push_back(k);
  return out;
}

}  // namespace tt
