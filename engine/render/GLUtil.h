#pragma once
// Helpers shared by the GL renderer's passes (internal to engine/render).
#include <string>

#include "engine/render/GL.h"

namespace tt {

class Texture;

// Compiles and links a program from the ES 3.0-subset sources, with the version
// header for the context and `defines` after it. 0 and `log` on failure.
GLuint BuildProgram(bool gles, const char* vertex, const char* fragment, const char* defines, std::string& log);
// Creates or refreshes the texture's GL copy (changed rows only); counts uploads.
void UploadTexture(Texture& t, int& uploads);

}  // namespace tt
