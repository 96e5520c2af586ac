#pragma once
// Icons of 3-D things, drawn by the game's own renderer: the object template is
// built in an empty scene under the board's light, framed by an orthographic
// camera, drawn once over black and once over white (the difference gives each
// pixel's coverage, so edges and glass keep their transparency) and filtered
// down to the icon's size.
#include <string>
#include <vector>

#include "tools/atlas/Image.h"

namespace tt {
class Camera;
class GameObject;
}  // namespace tt

namespace atlas {

struct BakeView {
  float pitch = 14;    // degrees the model tips towards the camera
  float yaw = -24;     // degrees it turns, showing a side
  float margin = 0.06f;  // empty border, as a share of the icon
};

// A template built onto the model before it is drawn, under the node at `under`.
struct Attachment {
  std::string prefab;  // catalogue key
  std::string under;   // child path in the model; "" for its root
};

class IconStudio {
 public:
  // Opens a hidden window and the GL renderer. False (with `error`) without a
  // display or usable OpenGL.
  bool Open(std::string& error);
  void Close();
  // The template behind catalogue key `key` as a width x height icon. False when
  // it does not load or draws nothing (an empty model).
  bool Bake(const std::string& key, const BakeView& view, const std::vector<Attachment>& attach, int width, int height,
            Image& out, std::string& error);

 private:
  bool Draw(tt::GameObject* instance, const BakeView& view, Image& out, std::string& error);
  tt::Camera* camera_ = nullptr;
  bool open_ = false;
};

}  // namespace atlas
