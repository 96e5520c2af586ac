#pragma once
// Icons of 3-D things, drawn by the game's own renderer: the object template is
// built in an empty scene under the board's light, framed by an orthographic
// camera, drawn once over black and once over white (the difference gives each
// pixel's coverage, so edges and glass keep their transparency) and filtered
// down to the icon's size.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "tools/atlas/Image.h"

namespace tt {
class Camera;
class GameObject;
}  // namespace tt

namespace atlas {

// The model takes the pose the game gives it, turns about its upright axis (yaw),
// then tips towards the camera (pitch), so its uprights stay upright on the icon.
struct BakeView {
  float pitch = 14;    // degrees the model tips towards the camera
  float yaw = -24;     // degrees it turns, showing its -x side
  tt::Vector3 pose{};  // Euler angles the game turns the model to (a rocket stands up)
  float margin = 0.06f;  // empty border, as a share of the icon
};

// The model's rotation in front of the icon camera (which looks along +z).
tt::Quaternion ModelRotation(const BakeView& view);

// A template built onto the model before it is drawn, under the node at `under`.
struct Attachment {
  std::string prefab;  // catalogue key
  std::string under;   // child path in the model; "" for its root
};

// How one icon is drawn from its model.
struct BakeRecipe {
  BakeView view;
  std::vector<Attachment> attach;
  // Child paths left out of the picture (a building's road strip); each must exist.
  std::vector<std::string> exclude;
};

class IconStudio {
 public:
  // Opens a hidden window and the GL renderer. False (with `error`) without a
  // display or usable OpenGL.
  bool Open(std::string& error);
  void Close();
  // The template behind catalogue key `key` as a width x height icon. False when
  // it does not load or draws nothing (an empty model).
  bool Bake(const std::string& key, const BakeRecipe& recipe, int width, int height, Image& out, std::string& error);

 private:
  bool Draw(tt::GameObject* instance, const BakeView& view, Image& out, std::string& error);
  tt::Camera* camera_ = nullptr;
  bool open_ = false;
};

}  // namespace atlas
