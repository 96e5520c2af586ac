/*
 * Defines the function pointers, then fills them by name in list order and stops at the first one
 * SDL cannot find.
 */
#include "engine/render/GL.h"

#include <SDL.h>

namespace tt::gl {

// Null until Load has filled it, so no call may come earlier.
#define TT_GL_DEFINE(type, name) type name = nullptr;
TT_GL_FUNCTIONS(TT_GL_DEFINE)
#undef TT_GL_DEFINE

bool Load(const char** missing) {
#define TT_GL_LOAD(type, name)                                               \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));          \
  if (!name) {                                                               \
    if (missing) *missing = "gl" #name;                                      \
    return false;                                                            \
  }
  TT_GL_FUNCTIONS(TT_GL_LOAD)
#undef TT_GL_LOAD
  return true;
}

}  // namespace tt::gl
