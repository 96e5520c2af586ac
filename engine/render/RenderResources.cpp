/*
 * Collects the GL names of dead meshes and textures in one shared queue, so destructors make no GL
 * calls, and deletes them in batches on Flush(). Names are accepted just while a device is alive.
 */
#include "engine/render/RenderResources.h"

#include <vector>

#include "engine/render/GL.h"

namespace tt::RenderResources {

namespace {
struct Pending {
  bool alive = false;
  uint32_t generation = 0;
  std::vector<uint32_t> vaos, buffers, textures;
};
Pending& P() {
  static Pending p;
  return p;
}
}  // namespace

void ReleaseMesh(uint32_t vao, uint32_t vbo, uint32_t ibo) {
  Pending& p = P();
  if (!p.alive) return;
  if (vao) p.vaos.push_back(vao);
  if (vbo) p.buffers.push_back(vbo);
  if (ibo) p.buffers.push_back(ibo);
}

void ReleaseTexture(uint32_t t) {
  Pending& p = P();
  if (p.alive && t) p.textures.push_back(t);
}

void Flush() {
  Pending& p = P();
  if (!p.alive) return;
  if (!p.vaos.empty()) gl::DeleteVertexArrays(GLsizei(p.vaos.size()), p.vaos.data());
  if (!p.buffers.empty()) gl::DeleteBuffers(GLsizei(p.buffers.size()), p.buffers.data());
  if (!p.textures.empty()) gl::DeleteTextures(GLsizei(p.textures.size()), p.textures.data());
  p.vaos.clear();
  p.buffers.clear();
  p.textures.clear();
}

void SetDeviceAlive(bool alive) {
  Pending& p = P();
  p.alive = alive;
  // The generation rises on creation, not on loss: handles of a lost device still match it, and
  // the alive flag is what drops their release.
  if (alive) ++p.generation;
  if (!alive) {
    p.vaos.clear();
    p.buffers.clear();
    p.textures.clear();
  }
}

uint32_t DeviceGeneration() { return P().generation; }

}  // namespace tt::RenderResources
