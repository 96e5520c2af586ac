#include "game/balls/KeepUpright.h"

#include "engine/scene/ComponentRegistry.h"

namespace game {

void KeepUpright::Update() {
  // After the frame's physics steps, before drawing.
  tt::Transform* t = transform();
  if (!t || t->rotation() == tt::Quaternion::identity()) return;
  // Turned back already (the product rarely comes out as the exact identity): the
  // same write again would only mark the label moved, every frame of a resting ball.
  const tt::Transform* parent = t->parent();
  if (parent && t->localRotation() == (parent->rotation().Inverse() * tt::Quaternion::identity()).Normalized()) return;
  t->setRotation(tt::Quaternion::identity());
}

void LinkBallComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  tt::ComponentRegistry::Register("KeepUpright", [](tt::GameObject* obj, const tt::Json&, std::string&) -> tt::Component* {
    return obj->AddComponent<KeepUpright>();
  });
}

}  // namespace game
