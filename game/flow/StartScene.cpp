/*
 * Builds the start scene's object tree in code. The names and the nesting are a contract with
 * GameReady, which finds "MainScript" by name and the rest by paths such as "Main
 * Camera/Effect3DCamera"; a renamed object would leave its CommonRoot field null. Three cameras
 * split the layers between them and draw in the order of their depths 0, 1 and 2.
 */
#include "game/flow/StartScene.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
tt::GameObject* Child(tt::GameObject* parent, const char* name) {
  tt::GameObject* g = tt::GameObject::Create(name);
  g->transform()->SetParent(parent->transform(), false);
  return g;
}
}  // namespace

tt::GameObject* BuildStartScene() {
  tt::GameObject* root = tt::GameObject::Create("MainScript");

  tt::GameObject* mainCam = Child(root, "Main Camera");
  mainCam->setTag("MainCamera");
  mainCam->transform()->setLocalPosition({0, 0.5f, -30});
  auto* cam = mainCam->AddComponent<tt::Camera>();
  cam->fieldOfView = 42;
  cam->depth = 0;
  cam->cullingMask = tt::Layers::GetMask({"Default", "Entity", "Chain"});

  tt::GameObject* fx = Child(mainCam, "Effect3DCamera");
  auto* fxCam = fx->AddComponent<tt::Camera>();
  // Same field of view as the parent camera and no offset from it, so that effects line up with
  // the scene.
  fxCam->fieldOfView = 42;
  fxCam->depth = 1;
  // Clears depth only, which keeps the main camera's picture underneath.
  fxCam->clearFlags = tt::CameraClear::Depth;
  fxCam->cullingMask = tt::Layers::GetMask({"Effect_3D"});

  Child(root, "Audio Source");
  Child(root, "Video Player");

  tt::GameObject* uiCam = Child(root, "UI Camera");
  uiCam->transform()->setLocalPosition({0, 0, -1000});
  auto* ui = uiCam->AddComponent<tt::Camera>();
  ui->orthographic = true;
  ui->orthographicSize = 960;
  ui->depth = 2;
  ui->clearFlags = tt::CameraClear::Depth;
  ui->cullingMask = tt::Layers::GetMask({"UI"});
  // Created with a RectTransform, unlike the other children, because GameReady::AddRoot casts the
  // canvas to one to read its size.
  tt::GameObject* canvas = tt::GameObject::CreateWith<tt::RectTransform>("Canvas");
  canvas->transform()->SetParent(uiCam->transform(), false);
  canvas->setLayer(tt::Layers::UI);
  auto* c = canvas->AddComponent<tt::Canvas>();
  c->worldCamera = ui;
  c->UpdatePlacement();

  tt::GameObject* light = Child(root, "Directional Light");
  light->transform()->setLocalEulerAngles({50, -30, 0});
  return root;
}

}  // namespace game
