// Physics components by type name, for object templates.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"

namespace tt {

namespace {
using nlohmann::json;

// Each known property: its name, a check of its JSON value, and how to apply it.
template <class T>
struct Prop {
  const char* name;
  // Make runs this on each known key before the component exists, so apply can read the value
  // without testing its type again.
  bool (*valid)(const json&);
  std::function<void(T*, const json&)> apply;
};

bool IsNumber(const json& j) { return j.is_number(); }
bool IsBool(const json& j) { return j.is_boolean(); }
bool IsInt(const json& j) { return j.is_number_integer(); }
// Accepts two or three numbers, so both [1, 2] and [1, 2, 3] pass, while [1] and [1, "2"] fail.
bool IsVec3(const json& j) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (auto& v : j)
    if (!v.is_number()) return false;
  return true;
}
// Each point must be exactly a pair of numbers. An empty array passes, because no minimum number
// of points is checked here.
bool IsPoints(const json& j) {
  if (!j.is_array()) return false;
  for (auto& p : j)
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return false;
  return true;
}
float F(const json& j) { return j.get<float>(); }
// Requires a value that passed IsVec3, since the first two elements are read without a size check.
// A missing z becomes 0, so [1, 2] gives (1, 2, 0).
Vector3 V(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f}; }

template <class T>
ComponentRegistry::Factory Make(std::vector<Prop<T>> props) {
  // The closure takes over the property table, because the registry calls the factory long after
  // Make has returned. A factory that fails returns null and leaves the reason in error.
  return [props = std::move(props)](GameObject* obj, const json& cfg, std::string& error) -> Component* {
    if (!obj || !cfg.is_object()) {
      error = "component properties must be an object";
      return nullptr;
    }
    // The whole configuration is checked before AddComponent runs, so a bad value or unknown key
    // leaves the object without a half-configured component.
    for (auto& [key, value] : cfg.items()) {
      if (key == "type") continue;
      bool known = false;
      for (auto& p : props)
        if (key == p.name) {
          known = true;
          if (!p.valid(value)) {
            error = "bad value for \"" + key + "\"";
            return nullptr;
          }
        }
      // Unknown keys are errors rather than being skipped, so a misspelling such as "raduis" is
      // reported instead of leaving the default radius in place.
      if (!known) {
        error = "unknown property \"" + key + "\"";
        return nullptr;
      }
    }
    T* c = obj->AddComponent<T>();
    // Values are applied in table order, whatever their order in the JSON. For a Rigidbody that
    // gives both, "constraints" is therefore set before "freezeRotation", and swapping table rows
    // can change the result.
    for (auto& p : props)
      if (auto it = cfg.find(p.name); it != cfg.end()) p.apply(c, *it);
    return c;
  };
}

template <class T>
std::vector<Prop<T>> ColliderProps(std::vector<Prop<T>> own) {
  // The shared properties go after the collider's own, so the size or radius is set first and
  // "enabled" is set last.
  own.push_back({"isTrigger", IsBool, [](T* c, const json& j) { c->setIsTrigger(j.get<bool>()); }});
  own.push_back({"center", IsVec3, [](T* c, const json& j) { c->setCenter(V(j)); }});
  own.push_back({"friction", IsNumber, [](T* c, const json& j) { c->setFriction(F(j)); }});
  own.push_back({"bounciness", IsNumber, [](T* c, const json& j) { c->setBounciness(F(j)); }});
  own.push_back({"enabled", IsBool, [](T* c, const json& j) { c->setEnabled(j.get<bool>()); }});
  return own;
}

void RegisterAll() {
  ComponentRegistry::Register(
      "Rigidbody",
      Make<Rigidbody>({
          {"mass", IsNumber, [](Rigidbody* r, const json& j) { r->setMass(F(j)); }},
          {"useGravity", IsBool, [](Rigidbody* r, const json& j) { r->setUseGravity(j.get<bool>()); }},
          {"isKinematic", IsBool, [](Rigidbody* r, const json& j) { r->setIsKinematic(j.get<bool>()); }},
          {"drag", IsNumber, [](Rigidbody* r, const json& j) { r->setDrag(F(j)); }},
          {"angularDrag", IsNumber, [](Rigidbody* r, const json& j) { r->setAngularDrag(F(j)); }},
          {"constraints", IsInt, [](Rigidbody* r, const json& j) { r->setConstraints(static_cast<RigidbodyConstraints>(j.get<int32_t>())); }},
          {"freezeRotation", IsBool, [](Rigidbody* r, const json& j) { r->setFreezeRotation(j.get<bool>()); }},
          {"continuous", IsBool,
           [](Rigidbody* r, const json& j) {
             r->setCollisionDetectionMode(j.get<bool>() ? CollisionDetectionMode::Continuous : CollisionDetectionMode::Discrete);
           }},
      }));
  ComponentRegistry::Register(
      "SphereCollider",
      Make<SphereCollider>(ColliderProps<SphereCollider>({
          {"radius", IsNumber, [](SphereCollider* c, const json& j) { c->setRadius(F(j)); }},
      })));
  ComponentRegistry::Register("BoxCollider", Make<BoxCollider>(ColliderProps<BoxCollider>({
                                                 {"size", IsVec3, [](BoxCollider* c, const json& j) { c->setSize(V(j)); }},
                                             })));
  ComponentRegistry::Register(
      "CapsuleCollider",
      Make<CapsuleCollider>(ColliderProps<CapsuleCollider>({
          {"radius", IsNumber, [](CapsuleCollider* c, const json& j) { c->setRadius(F(j)); }},
          {"height", IsNumber, [](CapsuleCollider* c, const json& j) { c->setHeight(F(j)); }},
          {"direction", IsInt, [](CapsuleCollider* c, const json& j) { c->setDirection(j.get<int>()); }},
      })));
  // "convex" has an empty apply but must stay in the table, or templates that give it would fail
  // as having an unknown property.
  ComponentRegistry::Register(
      "MeshCollider",
      Make<MeshCollider>(ColliderProps<MeshCollider>({
          {"points", IsPoints,
           [](MeshCollider* c, const json& j) {
             std::vector<Vector2> pts;
             for (auto& p : j) pts.push_back({p[0].get<float>(), p[1].get<float>()});
             c->setPoints(std::move(pts));
           }},
          {"convex", IsBool, [](MeshCollider*, const json&) {}},  // outlines are always convex hulls
      })));
  // Each angular limit is set together with the joint's current value for the other, so a template
  // may give just one. With -20 and 70 the calls are (-20, current high), then (current low, 70).
  ComponentRegistry::Register(
      "CharacterJoint",
      Make<CharacterJoint>({
          {"anchor", IsVec3, [](CharacterJoint* c, const json& j) { c->setAnchor(V(j)); }},
          {"connectedAnchor", IsVec3, [](CharacterJoint* c, const json& j) { c->setConnectedAnchor(V(j)); }},
          {"autoConfigureConnectedAnchor", IsBool,
           [](CharacterJoint* c, const json& j) { c->setAutoConfigureConnectedAnchor(j.get<bool>()); }},
          {"axis", IsVec3, [](CharacterJoint* c, const json& j) { c->setAxis(V(j)); }},
          {"lowAngularLimit", IsNumber,
           [](CharacterJoint* c, const json& j) { c->setAngularLimits(F(j), c->highAngularLimit()); }},
          {"highAngularLimit", IsNumber,
           [](CharacterJoint* c, const json& j) { c->setAngularLimits(c->lowAngularLimit(), F(j)); }},
          {"enableLimits", IsBool, [](CharacterJoint* c, const json& j) { c->setEnableLimits(j.get<bool>()); }},
          {"enableCollision", IsBool, [](CharacterJoint* c, const json& j) { c->setEnableCollision(j.get<bool>()); }},
      }));
}

const bool g_registered = [] {
  RegisterAll();
  return true;
}();
}  // namespace

// Covers a call made before this file's static initialiser has run, when g_registered still reads
// false and the types must be registered here. Calling it from another file also makes a linker
// keep this object file when it sits in a static library. The done flag limits the check to the
// first call.
void LinkPhysicsComponents() {
  static bool done = false;
  if (!done && !g_registered) RegisterAll();
  done = true;
}

}  // namespace tt
