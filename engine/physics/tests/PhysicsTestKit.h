#pragma once
// Board and ball builders shared by the physics tests.
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

namespace tt::test {

inline GameObject* StaticBox(const std::string& name, Vector3 pos, Vector3 size, int layer = Layers::Default) {
  GameObject* g = GameObject::Create(name);
  g->transform()->setPosition(pos);
  g->setLayer(layer);
  g->AddComponent<BoxCollider>()->setSize(size);
  return g;
}

// Walls with inner faces at x = +-4.4 and a floor whose top is y = -6.5.
inline void MakeBoard() {
  StaticBox("LeftWall", {-4.9f, 10, 0}, {1, 40, 1});
  StaticBox("RightWall", {4.9f, 10, 0}, {1, 40, 1});
  StaticBox("Floor", {0, -7.0f, 0}, {12, 1, 1});
}

// A ball as the templates make it: a unit sphere collider scaled to the radius.
inline GameObject* MakeBall(const std::string& name, Vector3 pos, float radius, float mass = 1) {
  GameObject* g = GameObject::Create(name);
  g->setTag("Ball");
  g->setLayer(Layers::Entity);
  g->transform()->setPosition(pos);
  g->transform()->setLocalScale(Vector3::one() * (2 * radius));
  auto* rb = g->AddComponent<Rigidbody>();
  rb->setMass(mass);
  g->AddComponent<SphereCollider>()->setRadius(0.5f);
  return g;
}

}  // namespace tt::test
