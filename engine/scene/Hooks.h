#pragma once
// The engine calls a component's hooks through Guarded: an exception a hook lets
// out is logged with the hook and the object's name, and the frame goes on.
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace tt {

template <class Fn>
void Guarded(const char* hook, Component* c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Logger::Error(std::string(hook) + " of " + (c->gameObject() ? c->gameObject()->name() : "?") + ": " + e.what());
  } catch (...) {
    Logger::Error(std::string(hook) + " of " + (c->gameObject() ? c->gameObject()->name() : "?") + ": unknown exception");
  }
}

}  // namespace tt
