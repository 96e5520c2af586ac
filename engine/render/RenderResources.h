#pragma once
// GPU handles die with their CPU owners (meshes, textures), but GL calls may only
// run with the context current: releases queue here and the renderer deletes them
// at the start of its next frame. Without a GL renderer the queue is dropped.
#include <cstdint>

namespace tt::RenderResources {

void ReleaseMesh(uint32_t vao, uint32_t vbo, uint32_t ibo);
void ReleaseTexture(uint32_t texture);
// Called by the GL renderer with its context current.
void Flush();
// True while a GL renderer owns a context (else releases are no-ops).
void SetDeviceAlive(bool alive);
// Bumped per GL context: handles recorded under another generation are stale.
uint32_t DeviceGeneration();

}  // namespace tt::RenderResources
