// A window with the renderer's demo scene: a heap of numbered lit balls in the
// board frame. Optional arguments: ball count, screenshot path (then it exits).
//   render_demo 150 /tmp/shot.png
#include <cstdlib>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/DemoScene.h"
#include "engine/render/Render.h"

// Opens a window, starts the renderer, builds a scene and runs engine frames until a quit is
// requested or the screenshot is taken. Arguments three and four set the window size, and a
// negative ball count shows a gallery of shapes in place of the heap. Each pass pumps events, runs
// one frame with the platform's delta, then presents and paces. The exit code is 0 after a quit or
// a saved shot, 1 when no window opens and 2 when the shot can't be saved.
int main(int argc, char** argv) {
  using namespace tt;
  int balls = argc > 1 ? std::atoi(argv[1]) : 150;
  std::string shot = argc > 2 ? argv[2] : "";
  WindowOptions o;
  o.title = "Tumble Town render demo";
  if (argc > 3) {
    o.width = std::atoi(argv[3]);
    // A width without a height gets a 9:16 portrait window in integer arithmetic: 540 gives 540 *
    // 16 / 9 = 960.
    o.height = argc > 4 ? std::atoi(argv[4]) : o.width * 16 / 9;
  }
  if (!Platform::Open(o)) return 1;
  Render::Start();
  // The scene gets 0 balls for a negative count; from here on only the sign matters, as it selects
  // the gallery.
  DemoScene scene = DemoScene::Build(balls < 0 ? 0 : balls);
  if (balls < 0) {
    // A gallery of the procedural shapes, and the energy sphere at 60 %.
    struct Item {
      const char* name;
      std::shared_ptr<Mesh> mesh;
      Vector3 pos;
      Color color;
    } items[] = {
        {"sphere", Shapes::Sphere(0.9f), {-2.5f, 3.5f, 0}, Color::FromHex(0xE84A3C)},
        {"box", Shapes::Box({1.5f, 1.5f, 1.5f}), {0, 3.5f, 0}, Color::FromHex(0x3A7BEA)},
        {"cylinder", Shapes::Cylinder(0.7f, 1.6f), {2.5f, 3.5f, 0}, Color::FromHex(0x37B24D)},
        {"capsule", Shapes::Capsule(0.6f, 2.0f), {-2.5f, 0.5f, 0}, Color::FromHex(0xF59A23)},
        {"torus", Shapes::Torus(0.8f, 0.3f), {0, 0.5f, 0}, Color::FromHex(0x9B59D0)},
        {"roundedBox", Shapes::RoundedBox({1.6f, 1.6f, 1.6f}, 0.35f), {2.5f, 0.5f, 0}, Color::FromHex(0x2CC4D8)},
        {"quad", Shapes::Quad({1.6f, 1.6f}), {-2.5f, -2.5f, 0}, Color::FromHex(0xF6D743)},
    };
    for (auto& it : items) {
      GameObject* go = GameObject::Create(it.name);
      go->transform()->setLocalPosition(it.pos);
      go->transform()->setLocalEulerAngles({-25, 30, 0});
      go->AddComponent<MeshFilter>()->mesh = it.mesh;
      go->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>(ShaderKind::Lit, it.color));
    }
    GameObject* energy = GameObject::Create("EnergySphere");
    energy->transform()->setLocalPosition({0.5f, -2.5f, 0});
    energy->AddComponent<MeshFilter>()->mesh = Shapes::Sphere(1.0f, 48, 24);
    auto* er = energy->AddComponent<MeshRenderer>();
    er->setSharedMaterial(std::make_shared<Material>(ShaderKind::Energy, Color::FromHex(0x38D0FF)));
    // Set on the renderer, so the value goes into its property block and the material keeps its
    // own.
    er->SetFloat("_EnergyValue", 0.6f);
    GameObject* label = GameObject::Create("Label");
    label->transform()->setLocalPosition({2.8f, -2.5f, -1});
    auto* t = label->AddComponent<TextMesh>();
    // The percentage is plain text, not read from the sphere: change it together with the 0.6
    // above.
    t->setText("能量\n60%");
    t->fontSize = 10;
    t->characterSize = 0.8f;
    t->color = Color::white();
  }
  int frames = 0;
  while (!Engine::Get().quitRequested()) {
    Platform::PumpEvents();
    Engine::Get().RunFrame(Platform::FrameDelta());
    // Frames are counted only when a path was given, so an interactive run never ends here.
    if (!shot.empty() && ++frames == 3) {
      bool ok = Render::SaveScreenshot(shot);
      Logger::Info("draw calls " + std::to_string(Render::stats().drawCalls));
      return ok ? 0 : 2;
    }
    Platform::Present();
    Platform::Pace();
  }
  Engine::Get().Quit();
  Platform::Close();
  return 0;
}
