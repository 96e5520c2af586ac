#pragma once
// Draws the UI canvas's draw list (engine/ui) over the 3-D scene: images with
// sprites (PNG files, or rectangles of packed atlas pages, or procedural shapes
// rasterised once), fills, nine-slices, material images (the Energy sphere),
// texts from the shared glyph atlas, alpha and rectangle clipping. Quads go into
// one reused vertex buffer and draw in batches split at texture and clip changes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/Letterbox.h"

namespace tt {

class Camera;
class Texture;
struct Sprite;
struct UIDrawItem;

class UIPass {
 public:
  bool Init(bool gles);
  void Shutdown();
  // Draws the items that belong to `camera` (null: overlay items). Returns how
  // many items were drawn; adds to the draw-call and upload counters.
  int Draw(const Camera* camera, const Letterbox& box, int& drawCalls, int& uploads);

  // Procedural sprite pixels (also used by tests): RGBA rows bottom-up.
  static std::shared_ptr<Texture> RasteriseSprite(const Sprite& s);

  struct Vert {
    float x, y, u, v, r, g, b, a;
  };
  // Where a sprite sits in its texture: unit coordinates map to [u0, u1] x [v0, v1].
  struct UVRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float U(float s) const { return u0 + (u1 - u0) * s; }
    float V(float t) const { return v0 + (v1 - v0) * t; }
  };

 private:
  struct CachedSprite {
    std::string name, atlas;
    std::shared_ptr<Texture> texture;
    UVRect uv;
  };
  Texture* SpriteTexture(const Sprite* s, UVRect& uv);
  void Flush(Texture* tex, int& drawCalls, int& uploads, bool spriteProgram = true);
  void DrawMaterialImage(const UIDrawItem& it, const float* proj, int& drawCalls, int& uploads);

  uint32_t program_ = 0;
  int locProj_ = -1, locTex_ = -1, locAlphaTex_ = -1;
  uint32_t energyProgram_ = 0;
  int locEnergyProj_ = -1, locEnergyLiquid_ = -1, locEnergyFill_ = -1, locEnergyFlash_ = -1, locEnergyTime_ = -1;
  uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vboCapacity_ = 0, iboCapacity_ = 0;
  std::vector<Vert> verts_;
  std::vector<uint32_t> indices_;
  std::unordered_map<const Sprite*, CachedSprite> sprites_;
  std::shared_ptr<Texture> white_;
  bool ready_ = false;
};

}  // namespace tt
