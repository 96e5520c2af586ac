#pragma once
// The colour of an object as animation clips see it. The engine parts that draw
// (mesh renderers, UI images, texts) register how to read and write the colour of an
// object that carries them; clips then flash or fade any of those without knowing
// their types. Registration is code, like component factories: done once at start.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace tt {

class ColorChannels {
 public:
  // `get` returns false when `obj` has nothing of that kind.
  using Getter = std::function<bool(GameObject* obj, Color& out)>;
  using Setter = std::function<void(GameObject* obj, const Color& c)>;

  // Re-registering a name replaces it. Returns the channel's index.
  static int Register(const std::string& name, Getter get, Setter set);
  // The first channel that knows `obj`, or -1.
  static int Find(GameObject* obj);
  static bool Get(int channel, GameObject* obj, Color& out);
  static void Set(int channel, GameObject* obj, const Color& c);
  static int Count();
};

}  // namespace tt
