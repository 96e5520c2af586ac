#pragma once

namespace game {

// Registers every component type and pooled class of the linked modules, so
// templates and pools can create them by name. Idempotent; boot and tests call it.
void LinkModules();

}  // namespace game
