#pragma once
// A board scene built in code: main camera, the balls/obstacles/effect roots, and a
// board top with the step counter, as the level scenes provide them.
#include "Frame/app/CommonRoot.h"
#include "engine/render/Components.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "testkit/TestKit.h"

namespace game {

class HubTest : public tt::test::EngineTest {
 protected:
  static tt::GameObject* Child(tt::Transform* parent, const char* name) {
    tt::GameObject* g = tt::GameObject::Create(name);
    if (parent) g->transform()->SetParent(parent, false);
    return g;
  }
  void SetUp() override {
    EngineTest::SetUp();
    tt::GameObject* cam = Child(nullptr, "Main Camera");
    CommonRoot::MainCamera = cam->AddComponent<tt::Camera>();
    tt::GameObject* fx = Child(cam->transform(), "Effect3DCamera");
    CommonRoot::Effect3DCamera = fx->AddComponent<tt::Camera>();
    CommonRoot::Balls = Child(nullptr, "Balls")->transform();
    CommonRoot::Obstacles = Child(nullptr, "Obstacles")->transform();
    CommonRoot::EffectRoot3D = Child(nullptr, "EffectRoot3D")->transform();
  }
  // "boardTop" with "Ground_glass", "TextLeft", "TextRight" under `parent` (a root
  // when null).
  tt::Transform* BoardTop(tt::Transform* parent, float y = 6.0f) {
    tt::GameObject* top = Child(parent, "boardTop");
    top->transform()->setLocalPosition({0, y, 0});
    Child(top->transform(), "Ground_glass");
    tt::GameObject* left = Child(top->transform(), "TextLeft");
    left->AddComponent<tt::TextMesh>();
    left->transform()->setLocalPosition({-4.5f, 0, 0});
    tt::GameObject* right = Child(top->transform(), "TextRight");
    right->AddComponent<tt::TextMesh>();
    right->transform()->setLocalPosition({-3.0f, 0, 0});
    return top->transform();
  }
};

}  // namespace game
