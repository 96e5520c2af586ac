/*
 * Keeps the renderer's OpenGL functions in one macro list that takes another macro as its
 * argument, so declaring, defining and loading them all expand from the same rows and cannot drift
 * apart. Here the list becomes extern function pointers in tt::gl; GL.cpp expands it once more to
 * define them as null and again to look each one up. Load has to return true before the renderer
 * calls through the pointers: when a first load fails, the missing function and the rows after it
 * are still null.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded through SDL after a context is
// current. Only functions common to GL 3.3 core and GL ES 3.0 are listed, so the
// same calls run on desktops and phones.
#include <GL/glcorearb.h>

namespace tt::gl {

// Each row pairs a pointer type from glcorearb.h with the function's name minus its "gl" prefix,
// which the loader puts back: X(PFNGLCLEARPROC, Clear) declares tt::gl::Clear and is looked up as
// "glClear". A new function needs only a new row here, with a backslash on every row but the last.
// The type must belong to the name, since the loader casts whatever address it gets and the
// compiler cannot notice a mismatch. Every row is required: one function the context lacks makes
// the whole Load fail, so an optional extension does not fit in this list.
#define TT_GL_FUNCTIONS(X)                                                        \
  X(PFNGLCLEARPROC, Clear)                                                        \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                              \
  X(PFNGLVIEWPORTPROC, Viewport)                                                  \
  X(PFNGLSCISSORPROC, Scissor)                                                    \
  X(PFNGLENABLEPROC, Enable)                                                      \
  X(PFNGLDISABLEPROC, Disable)                                                    \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                \
  X(PFNGLCULLFACEPROC, CullFace)                                                  \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                \
  X(PFNGLSTENCILFUNCPROC, StencilFunc)                                            \
  X(PFNGLSTENCILOPPROC, StencilOp)                                                \
  X(PFNGLSTENCILMASKPROC, StencilMask)                                            \
  X(PFNGLGETERRORPROC, GetError)                                                  \
  X(PFNGLGETSTRINGPROC, GetString)                                                \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                            \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                              \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                              \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                            \
  X(PFNGLFINISHPROC, Finish)                                                      \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                            \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                      \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                            \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                              \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                        \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                        \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                        \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                      \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                        \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                              \
  X(PFNGLBUFFERDATAPROC, BufferData)                                              \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                              \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                    \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                    \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                            \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                          \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                        \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                            \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                              \
  X(PFNGLCREATESHADERPROC, CreateShader)                                          \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                          \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                        \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                            \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                  \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                          \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                        \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                          \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                              \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                            \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                        \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                                \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                  \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)

// The extern matters because this header is included by several source files: without it each of
// them would define its own copy of every pointer and the link would fail on duplicates. The
// semicolon is part of the macro body, so the rows of the list need no separator.
#define TT_GL_DECLARE(type, name) extern type name;
// Expanded inside the namespace, so short names such as Clear, Enable or Finish stay out of the
// global scope. The helper macro is dropped right after, while TT_GL_FUNCTIONS stays defined
// because GL.cpp expands it again.
TT_GL_FUNCTIONS(TT_GL_DECLARE)
#undef TT_GL_DECLARE

// Loads every entry point from the current context. False names the first missing one.
bool Load(const char** missing);

}  // namespace tt::gl
