/*
 * Builds a fixed scene in the world: a main camera with an effect camera riding on it, one light,
 * a wall frame, rows of balls and two special balls. Shapes go through one helper that creates the
 * object, sets its layer and attaches mesh and material; the layer then decides which camera draws
 * it. All balls share one sphere mesh and eleven materials, so changing a shared material changes
 * every ball of that value.
 */
#include "engine/render/DemoScene.h"

#include <string>

#include "engine/render/Components.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layers.h"

namespace tt {

namespace {

// Halves the value down to 2 to find its palette slot: 8 becomes 4, then 2, giving slot 2. The cap
// of 10 keeps the index inside the 11 entries, so 2048 and anything above it take the last colour.
Color BallColor(int value) {
  static const uint32_t palette[] = {0xF6D743, 0xF59A23, 0xE84A3C, 0xE8508E, 0x9B59D0, 0x3A7BEA,
                                     0x2CC4D8, 0x37B24D, 0x9ACD32, 0xF0B400, 0xF4F1EA};
  int i = 0;
  while (value > 2 && i < 10) {
    value /= 2;
    ++i;
  }
  return Color::FromHex(palette[i]);
}

MeshRenderer* AddShape(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vector3 pos,
                       int layer, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  go->transform()->setLocalPosition(pos);
  go->setLayer(layer);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  r->setSharedMaterial(std::move(mat));
  return r;
}

}  // namespace

DemoScene DemoScene::Build(int ballCount, bool labels) {
  DemoScene s;
  GameObject* camObj = GameObject::Create("Main Camera");
  camObj->setTag("MainCamera");
  camObj->transform()->setLocalPosition({0, 0.5f, -30});
  s.mainCamera = camObj->AddComponent<Camera>();
  s.mainCamera->fieldOfView = 42;
  s.mainCamera->cullingMask = Layers::GetMask({"Default", "Entity", "Chain"});
  s.mainCamera->backgroundColor = Color::FromHex(0x27466E);

  GameObject* fx = GameObject::Create("Effect3DCamera");
  fx->transform()->SetParent(camObj->transform(), false);
  s.effectCamera = fx->AddComponent<Camera>();
  // The same field of view at the main camera's own pose makes the two pictures line up.
  s.effectCamera->fieldOfView = 42;
  s.effectCamera->depth = 1;
  s.effectCamera->clearFlags = CameraClear::Depth;
  s.effectCamera->cullingMask = Layers::GetMask({"Effect_3D"});

  GameObject* light = GameObject::Create("Directional Light");
  light->transform()->setLocalEulerAngles({40, 25, 0});
  light->AddComponent<Light>();

  // The board frame: back wall, side walls, floor.
  auto wallMat = std::make_shared<Material>(ShaderKind::Lit, Color::FromHex(0xC9D6E3));
  wallMat->smoothness = 0.2f;
  auto frameMat = std::make_shared<Material>(ShaderKind::Lit, Color::FromHex(0x8A5A3B));
  s.wall = AddShape("Wall", Shapes::Box({9.6f, 14.0f, 0.5f}), wallMat, {0, -0.5f, 1.0f}, Layers::Default);
  AddShape("WallLeft", Shapes::RoundedBox({0.4f, 14.0f, 1.6f}, 0.15f), frameMat, {-4.6f, -0.5f, 0}, Layers::Default);
  AddShape("WallRight", Shapes::RoundedBox({0.4f, 14.0f, 1.6f}, 0.15f), frameMat, {4.6f, -0.5f, 0}, Layers::Default);
  AddShape("Floor", Shapes::RoundedBox({9.6f, 0.4f, 1.6f}, 0.15f), frameMat, {0, -6.9f, 0}, Layers::Default);

  // Balls in a heap from the floor up, 11 to a row.
  const float r = 0.4f;
  auto sphere = Shapes::Sphere(r, 24, 12);
  std::shared_ptr<Material> mats[11];
  for (int i = 0; i < 11; ++i) {
    mats[i] = std::make_shared<Material>(ShaderKind::Lit, BallColor(2 << i));
    mats[i]->smoothness = 0.7f;
  }
  for (int i = 0; i < ballCount; ++i) {
    int row = i / 11, col = i % 11;
    // Columns stand 0.78 apart, just under the 0.8 diameter, and odd rows shift by 0.1. The
    // rightmost ball therefore ends at 3.95 + 0.4 = 4.35, inside the side wall's face at 4.4.
    float x = -3.95f + col * 0.78f + (row % 2) * 0.1f;
    float y = -6.3f + row * 0.72f;
    // 7 and 11 share no factor, so a full row holds each of the 11 values once. Without row * 3
    // every column would repeat one value. Ball 12, in row 1, gives (84 + 3) % 11 = 10, a 2048.
    int v = (i * 7 + row * 3) % 11;
    auto* ball = AddShape("Ball", sphere, mats[v], {x, y, 0}, Layers::Entity);
    s.balls.push_back(ball);
    if (labels) {
      GameObject* label = GameObject::Create("BallNumber-");
      label->transform()->SetParent(ball->transform(), false);
      // Just off the sphere's surface on the camera's side; nearer the centre the ball would hide
      // its number.
      label->transform()->setLocalPosition({0, 0, -r - 0.01f});
      label->setLayer(Layers::Entity);
      auto* t = label->AddComponent<TextMesh>();
      t->setText(std::to_string(2 << v));
      t->characterSize = 0.3f;
      // Smaller type for longer numbers: up to 64, then 128 to 512, then 1024 and 2048.
      t->fontSize = v < 6 ? 12 : (v < 9 ? 9 : 7);
      t->color = Color::FromHex(0x2B2B2B);
    }
  }

  // Behind the wall: only the effect camera's depth clear makes it visible.
  auto glow = std::make_shared<Material>(ShaderKind::Lit, Color::FromHex(0xFFFFFF));
  s.effectBall = AddShape("EffectBall", Shapes::Sphere(0.9f), glow, {2.5f, 4.0f, 5.0f}, Layers::Effect3D);
  // In front of everything, on the layer no camera draws.
  auto red = std::make_shared<Material>(ShaderKind::Unlit, Color{1, 0, 0, 1});
  s.hiddenBall = AddShape("HiddenBall", Shapes::Sphere(1.5f), red, {-2.0f, 3.5f, -3.0f}, Layers::HideUI);
  return s;
}

}  // namespace tt
