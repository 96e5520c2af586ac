/*
 * Registers the three animation components with one shared factory, which adds the component,
 * configures it from JSON and, if that fails, disables and destroys it and returns null.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace tt {

namespace {
template <class T>
Component* Make(GameObject* obj, const nlohmann::json& props, std::string& error) {
  if (!obj) {
    error = "no object";
    return nullptr;
  }
  T* c = obj->AddComponent<T>();
  if (!c->Configure(props, error)) {
    c->setEnabled(false);  // never runs half-configured until it is gone
    GameObject::Destroy(c);
    return nullptr;
  }
  return c;
}
}  // namespace

TT_REGISTER_COMPONENT(Animator, Make<Animator>);
TT_REGISTER_COMPONENT(ParticleSystem, Make<ParticleSystem>);
TT_REGISTER_COMPONENT(TrailRenderer, Make<TrailRenderer>);

// Empty on purpose: the call itself makes the linker keep this object and its registrations.
void LinkAnimComponents() {}

}  // namespace tt
