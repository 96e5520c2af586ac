/*
 * Draws the scene with OpenGL, or nothing when no window is open. For each camera it gathers the
 * visible renderers into draw items, sorts them, folds neighbours into instanced or merged runs,
 * uploads all instance data at once and then issues the runs, opaque before transparent. Meshes
 * and textures upload lazily, when a draw finds their version or device generation out of date.
 * Program, blending and texture are cached to avoid repeated GL calls, so the caches must be reset
 * wherever other code may have changed GL state. One shared state object holds the current
 * renderer, which is swapped as windows open and close.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/DrawItem.h"
#include "engine/render/Effects.h"
#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Render.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Shaders.h"
#include "engine/render/UIPass.h"
#include "engine/scene/Camera.h"

namespace tt {

namespace {

// Compiled variants of the built-in shaders. Opaque unlit draws without a fill
// take the variant that never discards, so hidden pixels cost nothing. Lit round
// spheres are drawn exactly on one square each (LitSphere): the same shading, a
// true outline, and two triangles in place of hundreds of pixel-sized ones, which
// a software rasteriser shades several times over. Materials of the board's
// static parts ask for light per vertex (LitVertex): on flat faces seen from
// afar it is the light per pixel at a fraction of the cost.
enum class Prog : uint8_t { Lit, LitVertex, LitSphere, Unlit, UnlitFill, Blend, Text, Energy, Count };

// Whether a column-major world matrix scales all three axes alike (spheres stay round).
bool EvenScale(const float m[16]) {
  // Compares squared column lengths, so the 0.999 allows about 0.05 % difference in scale: 1.0004
  // against 1 passes, 1.001 does not. A matrix scaled to zero fails on hi > 0.
  auto len2 = [&](int c) { return m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]; };
  const float a = len2(0), b = len2(1), c = len2(2);
  const float hi = std::max({a, b, c}), lo = std::min({a, b, c});
  return hi > 0 && lo >= hi * 0.999f;
}

// Gives the general choice by shader kind; BuildRuns() refines Lit through LitVariant().
// Transparent and additive materials share a program because they differ in blend state alone,
// which SetBlend() handles.
Prog ProgramFor(ShaderKind kind, float fill) {
  switch (kind) {
    case ShaderKind::Lit: return Prog::Lit;
    case ShaderKind::Unlit: return fill < 1 ? Prog::UnlitFill : Prog::Unlit;
    case ShaderKind::Transparent:
    case ShaderKind::Additive: return Prog::Blend;
    case ShaderKind::Text: return Prog::Text;
    case ShaderKind::Energy: return Prog::Energy;
    default: return Prog::Lit;
  }
}

// A location of -1 means the variant has no such uniform; GL ignores writes to it. Stamp 0 is out
// of date from the start, since DrawCamera() raises the counter before anything is drawn.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, uvTransform = -1, mainTex = -1;
  GLint lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1, cameraPos = -1;
  GLint time = -1, localBounds = -1, textShape = -1, outlineColor = -1;
  uint32_t cameraStamp = 0;  // camera uniforms are current for this stamp
};

// Consecutive draws of one program, material and mesh: one instanced draw call.
struct Run {
  // `first` counts into sorted_, which the next BuildRuns() refills, so it has no meaning once
  // that call returns. Drawing uses `instance` and `instances`.
  uint32_t first = 0, count = 0;  // items in the sorted list
  Prog program = Prog::Lit;
  const Material* material = nullptr;
  Mesh* mesh = nullptr;  // for a merged run, the mesh of all its items
  float nearest = 0;
  uint32_t instance = 0, instances = 0;  // in the frame's instance buffer
};

// The one instance of a merged run: its vertices are in world space, tinted.
constexpr Instance kUntransformed{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}};

// Locations 0 to 3 belong to the vertex; an instance takes 4 to 12: four model columns, three
// normal columns, colour and params.
constexpr GLuint kInstanceLocation = 4;
constexpr size_t kInstanceStride = sizeof(Instance);

// Frustum planes (a, b, c, d) with inside >= 0, from a view-projection matrix.
struct Frustum {
  Vector4 planes[6];
  // A point is in view when each of its clip coordinates lies between -w and w, so the sum and the
  // difference of the w row and another row are the two planes of that axis.
  void From(const Matrix4& vp) {
    Vector4 r0 = vp.Row(0), r1 = vp.Row(1), r2 = vp.Row(2), r3 = vp.Row(3);
    auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
    planes[0] = add(r3, r0, 1);
    planes[1] = add(r3, r0, -1);
    planes[2] = add(r3, r1, 1);
    planes[3] = add(r3, r1, -1);
    planes[4] = add(r3, r2, 1);
    planes[5] = add(r3, r2, -1);
    // With unit normals the plane value is a true distance, which Visible() needs to compare it
    // with a radius.
    for (auto& p : planes) {
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
  }
  // Rejects a sphere that lies wholly behind one plane. One that is outside near a corner can
  // still pass, which costs a draw but hides nothing.
  bool Visible(Vector3 c, float r) const {
    for (const auto& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
  }
};

// The largest axis scale, so that a bounding sphere still encloses its mesh under uneven scaling:
// radius 0.5 at scale (1, 3, 1) becomes 1.5.
float MaxScale(const Matrix4& m) {
  auto len = [&](int c) { return std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]); };
  return std::max({len(0), len(1), len(2)});
}

class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual void RenderFrame() = 0;
  virtual bool ReadPixels(std::vector<uint8_t>&, int&, int&) { return false; }
  virtual std::string Name() const = 0;
  virtual bool isGL() const { return false; }
};

class NullRenderer final : public IRenderer {
 public:
  void RenderFrame() override {}
  std::string Name() const override { return "null"; }
};

class GLRenderer final : public IRenderer {
 public:
  bool Init();
  ~GLRenderer() override;
  void RenderFrame() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;
  std::string Name() const override { return name_; }
  bool isGL() const override { return true; }
  RenderStats stats;

 private:
  bool Compile(Prog prog);
  void DrawCamera(Camera* cam, const Letterbox& box);
  void Collect(Camera* cam, const Frustum& frustum, Vector3 camPos, Vector3 camFwd);
  // Sorts `items` (opaque: by batch, batches nearest first; transparent: back to
  // front) and appends their runs, and their instances, to the frame's lists.
  void BuildRuns(std::vector<DrawItem>& items, bool opaque);
  Prog LitVariant(const Mesh& mesh, const Material& m, const Instance& in) const;
  Mesh* Merge(const std::vector<DrawItem>& items, const Run& run);
  void UploadInstances();
  void DrawRun(const Run& run, const Matrix4& vp, Vector3 camPos);
  void UseProgram(Prog prog, const Matrix4& vp, Vector3 camPos);
  void SetBlend(const Material& m, bool doubleSided = false);
  bool Upload(Mesh& mesh);
  void BindTexture(Texture* t);

  Program programs_[int(Prog::Count)];
  std::vector<Camera*> cameras_;
  std::vector<DrawItem> opaque_, transparent_;
  // Sorting moves these small indices instead of whole draw items, which carry their matrices
  // along.
  std::vector<uint32_t> order_;
  std::vector<DrawItem> sorted_;
  std::vector<Run> runs_;
  std::vector<Instance> instances_;
  // The meshes of merged runs, reused frame after frame.
  std::vector<std::unique_ptr<Mesh>> merged_;
  // How many meshes of merged_ this camera has taken. They are held by pointer, so a run's mesh
  // pointer stays valid when the pool grows.
  size_t mergedUsed_ = 0;
  std::vector<Vertex> mergeVertices_;
  std::vector<uint32_t> mergeIndices_;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  Mesh sphereQuad_;  // the square sphere impostors are drawn on
  bool perspective_ = true;  // of the camera being drawn
  std::shared_ptr<Texture> white_;
  std::string name_;
  UIPass ui_;
  EffectMeshes effects_;
  uint32_t cameraStamp_ = 0;
  // In the three caches below and here, -1 or 0 stands for an unknown GL state, so the next use
  // sets it afresh.
  int currentProgram_ = -1;
  int blendState_ = -1;
  GLuint boundTexture_ = 0;
  bool gles_ = false;
};

// The entry points must load before any other GL call, and the device must be marked alive before
// the first upload so that handles are recorded under the new generation. On false, Start() drops
// the object and its destructor frees what was made.
bool GLRenderer::Init() {
  const char* missing = nullptr;
  if (!gl::Load(&missing)) {
    Logger::Error(std::string("render: GL entry point missing: ") + (missing ? missing : "?"));
    return false;
  }
  RenderResources::SetDeviceAlive(true);
  gles_ = Platform::IsGles();
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  name_ = std::string("OpenGL ") + (version ? version : "?") + " / " + (renderer ? renderer : "?");
  Logger::Info("render: " + name_);
  for (int k = 0; k < int(Prog::Count); ++k)
    if (!Compile(Prog(k))) return false;
  gl::GenBuffers(1, &instanceVbo_);
  // A square from -1 to 1 stands in for the triangles of sphere runs; its own bounds go unused, as
  // DrawRun() sends those of the real mesh.
  sphereQuad_.vertices = {{-1, -1, 0, 0, 0, -1, 0, 0}, {1, -1, 0, 0, 0, -1, 1, 0}, {1, 1, 0, 0, 0, -1, 1, 1}, {-1, 1, 0, 0, 0, -1, 0, 1}};
  sphereQuad_.indices = {0, 2, 1, 0, 3, 2};
  sphereQuad_.MarkChanged();
  white_ = Texture::White();
  opaque_.reserve(512);
  transparent_.reserve(256);
  sorted_.reserve(512);
  order_.reserve(512);
  runs_.reserve(256);
  instances_.reserve(768);
  cameras_.reserve(8);
  if (!ui_.Init(gles_)) return false;
  return true;
}

// Flush() has to come before SetDeviceAlive(false), which empties the queue without deleting
// anything.
GLRenderer::~GLRenderer() {
  RenderResources::Flush();
  for (auto& p : programs_)
    if (p.id) gl::DeleteProgram(p.id);
  if (instanceVbo_) gl::DeleteBuffers(1, &instanceVbo_);
  ui_.Shutdown();
  RenderResources::SetDeviceAlive(false);
}

// Returns 0, never a valid shader name, when compiling fails, and leaves the driver's message in
// `log`, cut to the buffer's size.
GLuint CompileStage(GLenum stage, const std::string& src, std::string& log) {
  GLuint s = gl::CreateShader(stage);
  const char* text = src.c_str();
  gl::ShaderSource(s, 1, &text, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    gl::GetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log = buf;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Puts the version line and the defines ahead of both stages, because GLSL wants #version before
// anything else; the shader texts must not bring their own. Returns 0 with `log` filled when a
// stage or the link fails, and leaves no GL object behind then.
GLuint BuildProgram(bool gles, const char* vertex, const char* fragment, const char* defines, std::string& log) {
  std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  header += defines;
  GLuint vs = CompileStage(GL_VERTEX_SHADER, header + vertex, log);
  if (!vs) return 0;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, header + fragment, log);
  if (!fs) {
    gl::DeleteShader(vs);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, vs);
  gl::AttachShader(p, fs);
  gl::LinkProgram(p);
  // Shaders attached to a program are just marked here; GL frees them together with it.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    gl::GetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log = buf;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

namespace {

// The two tables follow the order of Prog. The assertion checks their lengths, not their order, so
// a new variant must go into the same place in all three.
bool GLRenderer::Compile(Prog prog) {
  static const char* const kDefines[] = {"#define SHADER_LIT 1\n",
                                         "#define SHADER_LIT 1\n#define SHADER_VERTEX_LIT 1\n",
                                         "#define SHADER_LIT 1\n#define SHADER_SPHERE 1\n",
                                         "#define SHADER_UNLIT 1\n",
                                         "#define SHADER_UNLIT 1\n#define SHADER_FILL 1\n",
                                         "#define SHADER_UNLIT 1\n#define SHADER_FILL 1\n",
                                         "#define SHADER_TEXT 1\n",
                                         "#define SHADER_ENERGY 1\n"};
  static const char* const kNames[] = {"Lit", "Lit (per vertex)", "Lit (sphere)", "Unlit", "Unlit (fill)", "Transparent", "Text", "Energy"};
  static_assert(std::size(kDefines) == size_t(Prog::Count) && std::size(kNames) == size_t(Prog::Count));
  std::string log;
  const std::string vertex = std::string(shaders::kLighting) + shaders::kVertex;
  const std::string fragment = std::string(shaders::kLighting) + shaders::kFragment;
  GLuint id = BuildProgram(gles_, vertex.c_str(), fragment.c_str(), kDefines[int(prog)], log);
  if (!id) {
    Logger::Error(std::string("render: shader ") + kNames[int(prog)] + " failed: " + log);
    return false;
  }
  Program& p = programs_[int(prog)];
  p.id = id;
  // GL also gives -1 for a uniform the compiler dropped as unused, so no lookup here counts as an
  // error.
  auto loc = [&](const char* n) { return gl::GetUniformLocation(id, n); };
  p.viewProj = loc("uViewProj");
  p.uvTransform = loc("uUVTransform");
  p.mainTex = loc("uMainTex");
  p.lightDir = loc("uLightDir");
  p.lightColor = loc("uLightColor");
  p.ambientSky = loc("uAmbientSky");
  p.ambientGround = loc("uAmbientGround");
  p.cameraPos = loc("uCameraPos");
  p.time = loc("uTime");
  p.localBounds = loc("uLocalBounds");
  p.textShape = loc("uTextShape");
  p.outlineColor = loc("uOutlineColor");
  // A uniform is set on the program in use, hence the switch. The sampler needs setting just once,
  // as textures are bound to unit 0 throughout.
  gl::UseProgram(id);
  gl::Uniform1i(p.mainTex, 0);
  return true;
}

// Brings the mesh's buffers up to date and returns whether there is something to draw. The steps
// depend on their order: forget handles of another device, return early if the version matches,
// refuse empty data, then create or refill.
bool GLRenderer::Upload(Mesh& mesh) {
  const uint32_t device = RenderResources::DeviceGeneration();
  // The old names died with their context, so they are cleared without a delete call, which could
  // hit unrelated objects of the new one.
  if (mesh.gpuDevice != device) {
    mesh.gpuVao = mesh.gpuVbo = mesh.gpuIbo = 0;
    mesh.gpuVersion = 0;
    mesh.gpuVertexCapacity = mesh.gpuIndexCapacity = 0;
    mesh.gpuDevice = device;
  }
  // A mesh starts at version 1 with gpuVersion 0, so the first call gets past this test.
  if (mesh.gpuVao && mesh.gpuVersion == mesh.version()) return true;
  if (mesh.vertices.empty() || mesh.indices.empty()) return false;
  if (!mesh.gpuVao) {
    gl::GenVertexArrays(1, &mesh.gpuVao);
    gl::GenBuffers(1, &mesh.gpuVbo);
    gl::GenBuffers(1, &mesh.gpuIbo);
    // The vertex array must be bound first: it records the index buffer binding and the attribute
    // layout made below.
    gl::BindVertexArray(mesh.gpuVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.gpuVbo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gpuIbo);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl::EnableVertexAttribArray(3);
    // Normalised bytes reach the shader as 0 to 1, in the order PackColor() lays them out in
    // memory.
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    // Instance attributes: their pointers are set per draw (DrawRun).
    for (GLuint l = kInstanceLocation; l < kInstanceLocation + 9; ++l) {
      gl::EnableVertexAttribArray(l);
      gl::VertexAttribDivisor(l, 1);
    }
  } else {
    // Binding the vertex array brings its index buffer back with it. The array buffer is not part
    // of that state and needs its own bind before the copy below.
    gl::BindVertexArray(mesh.gpuVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.gpuVbo);
  }
  // Grow buffers only; edits that fit reuse the storage (text meshes, trails).
  const size_t vbytes = mesh.vertices.size() * sizeof(Vertex), ibytes = mesh.indices.size() * sizeof(uint32_t);
  if (vbytes > mesh.gpuVertexCapacity) {
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbytes), mesh.vertices.data(), GL_DYNAMIC_DRAW);
    mesh.gpuVertexCapacity = vbytes;
  } else {
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), mesh.vertices.data());
  }
  if (ibytes > mesh.gpuIndexCapacity) {
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), mesh.indices.data(), GL_DYNAMIC_DRAW);
    mesh.gpuIndexCapacity = ibytes;
  } else {
    gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), mesh.indices.data());
  }
  // Recorded after the copy, so an edit followed by MarkChanged() differs from it and triggers the
  // next upload.
  mesh.gpuVersion = mesh.version();
  ++stats.meshUploads;
  return true;
}

}  // namespace

// Gathers all that a draw needs into one value. The program stays 0 here and is filled in by
// BuildRuns(); text items are marked for merging, so labels with different meshes can share a draw
// call.
DrawItem MakeDrawItem(Mesh* mesh, const Material* m, const PropertyList* block, int sortingOrder, const Matrix4& model,
                      float depth) {
  DrawItem d{mesh, m, sortingOrder, depth, 0, m->shader == ShaderKind::Text, {}};
  Instance& in = d.instance;
  std::memcpy(in.model, &model.m[0][0], sizeof in.model);
  // The inverse transpose of the 3 x 3 is its cofactor matrix over the
  // determinant, and the cofactors' columns are cross products of its columns.
  const Vector3 a0{model.m[0][0], model.m[0][1], model.m[0][2]}, a1{model.m[1][0], model.m[1][1], model.m[1][2]},
      a2{model.m[2][0], model.m[2][1], model.m[2][2]};
  // For a scale of (2, 1, 1) the cross products are (1,0,0), (0,2,0) and (0,0,2) and the
  // determinant is 2, which gives (0.5, 1, 1) on the diagonal: the inverse scale, as normals need.
  const Vector3 c0 = Vector3::Cross(a1, a2), c1 = Vector3::Cross(a2, a0), c2 = Vector3::Cross(a0, a1);
  const float det = Vector3::Dot(a0, c0);
  const Vector3 cols[3] = {c0, c1, c2};
  for (int c = 0; c < 3; ++c) {
    // A flattened model has no inverse; the identity columns keep the division from producing
    // infinities.
    const Vector3 n = std::fabs(det) > 1e-12f ? cols[c] / det : Vector3{c == 0 ? 1.0f : 0, c == 1 ? 1.0f : 0, c == 2 ? 1.0f : 0};
    in.normal[c * 3] = n.x;
    in.normal[c * 3 + 1] = n.y;
    in.normal[c * 3 + 2] = n.z;
  }
  Color c = m->color;
  if (block) block->TryGetColor(KnownProperty::Color, c);
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = c.a;
  // Looks in the renderer's own block first, then in the material's properties, then takes the
  // fallback, so one object can differ without a material of its own.
  auto value = [&](KnownProperty p, float fallback) {
    float v;
    if (block && block->TryGetFloat(p, v)) return v;
    if (m->properties.TryGetFloat(p, v)) return v;
    return fallback;
  };
  in.params[0] = value(KnownProperty::Smoothness, m->smoothness);
  // This slot has two meanings: energy shaders get AnimLerp in it, all others Lighting.
  // kUntransformed follows the same order of params.
  in.params[1] = value(m->shader == ShaderKind::Energy ? KnownProperty::AnimLerp : KnownProperty::Lighting, 0);
  in.params[2] = value(KnownProperty::Fill, 1);
  in.params[3] = value(KnownProperty::EnergyValue, 0);
  return d;
}

namespace {

// Mip levels kept below the full image of a texture updated by rows: enough for
// texts drawn at a sixteenth of their raster size, and the changed rows of an
// image a multiple of 16 high map onto whole rows at every level. Other
// mipmapped textures keep the whole chain.
constexpr int kMipLevels = 4;

// Box-filters rows [y0, y1) of level 0 (both multiples of 2^kMipLevels) down
// through every level, uploading only those rows' share of each.
void UploadMipRows(const Texture& t, GLenum format, int y0, int y1) {
  // Two buffers take turns: the level just written is the source of the next, so no level
  // overwrites what it reads.
  static std::vector<uint8_t> a, b;  // grow once; warm updates allocate nothing
  const int bpp = t.bytesPerPixel();
  int w = t.width(), rows = y1 - y0;
  const uint8_t* src = t.pixels().data() + size_t(y0) * size_t(w) * size_t(bpp);
  std::vector<uint8_t>* dst = &a;
  for (int level = 1; level <= kMipLevels; ++level) {
    const int dw = w / 2, drows = rows / 2;
    dst->resize(size_t(dw) * size_t(drows) * size_t(bpp));
    for (int y = 0; y < drows; ++y) {
      const uint8_t* r0 = src + size_t(2 * y) * size_t(w) * size_t(bpp);
      const uint8_t* r1 = r0 + size_t(w) * size_t(bpp);
      uint8_t* out = dst->data() + size_t(y) * size_t(dw) * size_t(bpp);
      for (int x = 0; x < dw; ++x)
        for (int c = 0; c < bpp; ++c) {
          const size_t i = size_t(2 * x) * size_t(bpp) + size_t(c);
          // Averages a 2 x 2 block, with 2 added to round: 10, 10, 11, 11 gives 44 / 4 = 11.
          out[size_t(x) * size_t(bpp) + size_t(c)] = uint8_t((r0[i] + r0[i + size_t(bpp)] + r1[i] + r1[i + size_t(bpp)] + 2) / 4);
        }
    }
    // In a texture 256 wide, rows 32 to 48 become 128 x 8 texels at row 16 on level 1 and 16 x 1
    // at row 2 on level 4. Starting on multiples of 16 is what keeps these offsets whole.
    gl::TexSubImage2D(GL_TEXTURE_2D, level, 0, y0 >> level, dw, drows, format, GL_UNSIGNED_BYTE, dst->data());
    src = dst->data();
    dst = dst == &a ? &b : &a;
    w = dw;
    rows = drows;
  }
}

}  // namespace

// Creates the texture on first use and afterwards sends the dirty rows alone. When it does upload,
// it leaves `t` bound; when the version already matches, it binds nothing.
void UploadTexture(Texture& t, int& uploads) {
  const uint32_t device = RenderResources::DeviceGeneration();
  if (t.gpuDevice != device) {
    t.gpuTexture = 0;
    t.gpuVersion = 0;
    t.gpuDevice = device;
  }
  if (t.gpuTexture && t.gpuVersion == t.version()) return;
  const bool alpha = t.format() == Texture::Format::Alpha8;
  const GLenum internal = alpha ? GL_R8 : GL_RGBA8, format = alpha ? GL_RED : GL_RGBA;
  constexpr int kAlign = 1 << kMipLevels;
  // Partial mip updates need both sides to be multiples of 16, otherwise halving would leave odd
  // rows or columns.
  const bool rowMips = t.mipmaps && t.rowUpdates && t.width() % kAlign == 0 && t.height() % kAlign == 0;
  // GL expects rows padded to 4 bytes by default; these are tightly packed, which matters for
  // one-byte formats.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!t.gpuTexture) {
    gl::GenTextures(1, &t.gpuTexture);
    gl::BindTexture(GL_TEXTURE_2D, t.gpuTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GLint(internal), t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE, t.pixels().data());
    if (rowMips) gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipLevels);
    if (t.mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  } else {
    gl::BindTexture(GL_TEXTURE_2D, t.gpuTexture);
    // The clamps keep y1 at or above y0 and both inside the image. Widening to multiples of 16
    // then turns dirty rows 5 to 20 into 0 to 32.
    int y0 = std::clamp(t.dirtyBegin, 0, t.height()), y1 = std::clamp(t.dirtyEnd, y0, t.height());
    if (rowMips) {  // whole rows at every level
      y0 = y0 / kAlign * kAlign;
      y1 = std::min(t.height(), (y1 + kAlign - 1) / kAlign * kAlign);
    }
    if (y1 > y0) {
      gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, t.width(), y1 - y0, format, GL_UNSIGNED_BYTE,
                        t.pixels().data() + size_t(y0) * t.width() * t.bytesPerPixel());
      // A new glyph refreshes its rows of each level, not the whole chain.
      if (rowMips)
        UploadMipRows(t, format, y0, y1);
      else if (t.mipmaps)
        gl::GenerateMipmap(GL_TEXTURE_2D);
    }
  }
  // Mipmapped textures are minified with blending between levels whatever linearFilter says; it
  // still decides magnification.
  const GLint filter = t.linearFilter ? GL_LINEAR : GL_NEAREST;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Version and dirty range are settled together: the rows just sent are no longer pending, and
  // the next edit starts a new range.
  t.gpuVersion = t.version();
  t.dirtyBegin = t.dirtyEnd = 0;
  ++uploads;
}

namespace {

// A null texture means the shared white one. UploadTexture() may bind without updating the cache,
// so the comparison comes after it; at worst `t` is bound twice, but it is bound at the end.
void GLRenderer::BindTexture(Texture* t) {
  if (!t) t = white_.get();
  UploadTexture(*t, stats.textureUploads);
  if (boundTexture_ != t->gpuTexture) {
    gl::BindTexture(GL_TEXTURE_2D, t->gpuTexture);
    boundTexture_ = t->gpuTexture;
  }
}

// Queued deletions run first and the state caches are forgotten, since other code may have used
// the context between frames. The counters cover one frame and restart here.
void GLRenderer::RenderFrame() {
  stats = {};
  RenderResources::Flush();
  currentProgram_ = -1;
  blendState_ = -1;
  boundTexture_ = 0;
  const Letterbox box = Platform::letterbox();

  // Bars: the whole drawable black, then each camera inside the letterbox.
  gl::Disable(GL_SCISSOR_TEST);
  gl::Viewport(0, 0, box.drawableWidth, box.drawableHeight);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(0, 0, 0, 1);
  // Clearing obeys the scissor box and the write masks, which is why all of them are opened up
  // above. The scissor then comes back on so that a camera's clear cannot paint the bars.
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl::Viewport(box.x, box.y, box.width, box.height);
  gl::Scissor(box.x, box.y, box.width, box.height);
  gl::Enable(GL_SCISSOR_TEST);
  gl::FrontFace(GL_CW);  // left-handed scene: clockwise from outside is front
  gl::ActiveTexture(GL_TEXTURE0);

  cameras_.clear();
  for (Camera* c : Camera::All())
    if (c->isActiveAndEnabled()) cameras_.push_back(c);
  // Insertion sort: stable, and allocates nothing (a handful of cameras).
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j) std::swap(cameras_[j], cameras_[j - 1]);
  for (Camera* c : cameras_) DrawCamera(c, box);
  // Overlay canvases go over every camera.
  stats.uiItems += ui_.Draw(nullptr, box, stats.drawCalls, stats.textureUploads);
  // Leaves no mesh's vertex array bound, so that a later index buffer binding elsewhere cannot
  // change it.
  gl::BindVertexArray(0);
  effects_.EndFrame();
}

// Runs the whole pipeline for one camera: clear, collect, build runs, upload, draw, then its
// canvases. The raised stamp makes each program resend its camera uniforms on first use.
void GLRenderer::DrawCamera(Camera* cam, const Letterbox& box) {
  ++stats.cameras;
  ++cameraStamp_;
  switch (cam->clearFlags) {
    case CameraClear::Skybox:
    case CameraClear::SolidColor: {
      Color c = cam->backgroundColor;
      gl::ClearColor(c.r, c.g, c.b, 1);
      // A transparent run may have switched depth writes off, and GL would then skip clearing
      // depth.
      gl::DepthMask(GL_TRUE);
      gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClear::Depth:
      gl::DepthMask(GL_TRUE);
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing: break;
  }
  const Matrix4 vp = cam->viewProjection();
  perspective_ = !cam->orthographic;
  Frustum frustum;
  frustum.From(vp);
  const Vector3 camPos = cam->transform()->position();
  const Vector3 camFwd = cam->transform()->forward();
  Collect(cam, frustum, camPos, camFwd);

  // Runs, instances and merged meshes last for one camera. A second camera can reuse them because
  // the first one's draw calls have already been issued.
  runs_.clear();
  instances_.clear();
  mergedUsed_ = 0;
  // Opaque runs go in first, and the draw loop keeps that order, so transparent surfaces blend
  // over a finished background. Both lists are built before the single upload of their instances.
  BuildRuns(opaque_, true);
  BuildRuns(transparent_, false);
  UploadInstances();
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  for (const Run& r : runs_) DrawRun(r, vp, camPos);
  // Blended runs leave depth writes off; turn them on again for whatever draws next.
  gl::DepthMask(GL_TRUE);

  // Canvases placed with this camera (screen space before it, or world space).
  // Their nodes' layers were already judged by the canvas's own mask.
  currentProgram_ = -1;
  // Whatever the UI pass leaves bound, the next camera's first run sets program, blending and
  // texture again.
  blendState_ = -1;
  boundTexture_ = 0;
  stats.uiItems += ui_.Draw(cam, box, stats.drawCalls, stats.textureUploads);
}

// Fills the two item lists, putting cheap tests before costly ones. Objects need a layer in the
// camera's mask, an active component, a material and a mesh, and must touch the frustum.
void GLRenderer::Collect(Camera* cam, const Frustum& frustum, Vector3 camPos, Vector3 camFwd) {
  opaque_.clear();
  transparent_.clear();
  const uint32_t mask = cam->cullingMask & ~(1u << Layers::HideUI);
  const float alpha = Mathf::Clamp01(Engine::Get().fixedStepAlpha());
  for (Renderer* r : Renderer::All()) {
    // The layer first: it is one load, the active test walks up the hierarchy.
    const GameObject* go = r->gameObject();
    const int layer = go ? go->layer() : -1;
    // The range check also keeps the shift valid: shifting a 32-bit value by 32 or more, or by a
    // negative number, is undefined.
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
    if (!r->isActiveAndEnabled()) continue;
    const Material* m = r->sharedMaterial().get();
    if (!m) continue;
    Mesh* mesh = r->drawMesh();
    if (!mesh) continue;
    const Matrix4 model = r->drawMatrix(alpha);
    // Culling uses the bounds from MarkChanged(), moved by the model matrix, so a mesh edited
    // without that call may vanish too early.
    Vector3 centre = model.MultiplyPoint3x4(mesh->boundsCenter());
    float radius = mesh->boundsRadius() * MaxScale(model);
    if (!frustum.Visible(centre, radius)) {
      // Counted per camera: an object that two cameras cull adds two.
      ++stats.culled;
      continue;
    }
    (m->transparent() ? transparent_ : opaque_)
        .push_back(MakeDrawItem(mesh, m, &r->propertyBlock(), r->sortingOrder, model, Vector3::Dot(centre - camPos, camFwd)));
  }
  // Effects join the transparent list before sorting, so they take their place in depth among the
  // other items there.
  Transform* ct = cam->transform();
  effects_.Collect(mask, camPos, camFwd, ct->right(), ct->up(), transparent_);
}

// The exact sphere for round spheres seen in perspective at an even scale (else
// their triangles, lit per pixel); per-vertex light where the material asks for
// it, unless it is two-sided (back faces flip the normal).
Prog GLRenderer::LitVariant(const Mesh& mesh, const Material& m, const Instance& in) const {
  if (mesh.sphere) return perspective_ && EvenScale(in.model) ? Prog::LitSphere : Prog::Lit;
  return m.vertexLit && !m.doubleSided ? Prog::LitVertex : Prog::Lit;
}

// Picks each item's program, sorts, then cuts the sorted list into runs of neighbours that can
// share a draw call. Programs are set first because the opaque sort uses them as a key.
void GLRenderer::BuildRuns(std::vector<DrawItem>& items, bool opaque) {
  for (DrawItem& d : items) {
    Prog prog = ProgramFor(d.material->shader, d.instance.params[2]);
    if (prog == Prog::Lit) prog = LitVariant(*d.mesh, *d.material, d.instance);
    d.program = uint8_t(prog);
  }
  order_.resize(items.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Ties fall back to the collection order, so equal keys never swap between frames.
  if (opaque) {
    // Batches: one program, material and mesh; front to back within a batch.
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
      const DrawItem &a = items[ia], &b = items[ib];
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      if (a.program != b.program) return a.program < b.program;
      if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
      // A plain < between pointers to unrelated objects has no guaranteed order; std::less has
      // one, which std::sort needs.
      if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
      if (a.depth != b.depth) return a.depth < b.depth;
      return ia < ib;
    });
  } else {
    // Queue, then sorting order, then back to front.
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
      const DrawItem &a = items[ia], &b = items[ib];
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      if (a.depth != b.depth) return a.depth > b.depth;
      return ia < ib;
    });
  }
  sorted_.clear();
  for (uint32_t i : order_) sorted_.push_back(items[i]);

  // Runs from an earlier call stay in front untouched; the final sort starts from here.
  const size_t firstRun = runs_.size();
  // Just neighbours are joined, so the transparent order holds: materials A, A, B, A give three
  // runs, not two. In the opaque list the sort has already brought equal batches together.
  for (uint32_t i = 0; i < sorted_.size();) {
    const DrawItem& head = sorted_[i];
    // Merged draws need not share their meshes; instanced ones must.
    uint32_t end = i + 1;
    while (end < sorted_.size() && sorted_[end].program == head.program && sorted_[end].material == head.material &&
           sorted_[end].merge == head.merge && (head.merge || sorted_[end].mesh == head.mesh))
      ++end;
    Run run;
    run.first = i;
    run.count = end - i;
    run.program = Prog(head.program);
    run.material = head.material;
    run.nearest = head.depth;
    run.instance = uint32_t(instances_.size());
    // Three labels of 40 vertices each become one mesh of 120 vertices with a single instance.
    // Other runs share one mesh and add an instance for each item.
    if (head.merge) {
      run.mesh = Merge(sorted_, run);
      instances_.push_back(kUntransformed);
    } else {
      run.mesh = head.mesh;
      for (uint32_t k = i; k < end; ++k) {
        instances_.push_back(sorted_[k].instance);
        run.nearest = std::min(run.nearest, sorted_[k].depth);
      }
    }
    run.instances = uint32_t(instances_.size()) - run.instance;
    runs_.push_back(run);
    i = end;
  }
  // Opaque batches nearest first, so the depth test spares what they hide (the
  // backdrop behind everything goes last).
  if (opaque)
    std::sort(runs_.begin() + std::ptrdiff_t(firstRun), runs_.end(), [](const Run& a, const Run& b) {
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      if (a.nearest != b.nearest) return a.nearest < b.nearest;
      return a.first < b.first;
    });
}

// Bakes the run's items into one mesh from the pool. Positions and colours are transformed;
// normals stay as they were and the items' params are not carried over. Slots are handed out in
// run order, so an unchanged scene meets its own earlier copy.
Mesh* GLRenderer::Merge(const std::vector<DrawItem>& items, const Run& run) {
  if (mergedUsed_ == merged_.size()) merged_.push_back(std::make_unique<Mesh>());
  Mesh& out = *merged_[mergedUsed_++];
  mergeVertices_.clear();
  mergeIndices_.clear();
  for (uint32_t k = run.first; k < run.first + run.count; ++k) {
    const DrawItem& d = items[k];
    Matrix4 model;
    std::memcpy(&model.m[0][0], d.instance.model, sizeof d.instance.model);
    const float* tint = d.instance.color;
    // Indices of a source mesh start at 0, so they shift by the number of vertices already
    // gathered.
    const uint32_t base = uint32_t(mergeVertices_.size());
    for (Vertex v : d.mesh->vertices) {
      const Vector3 p = model.MultiplyPoint3x4({v.px, v.py, v.pz});
      v.px = p.x;
      v.py = p.y;
      v.pz = p.z;
      // Unpacks the bytes in the order PackColor() writes them; packing again clamps tints above
      // 1.
      const float r = float(v.rgba & 0xFF) / 255 * tint[0], g = float((v.rgba >> 8) & 0xFF) / 255 * tint[1];
      const float b = float((v.rgba >> 16) & 0xFF) / 255 * tint[2], a = float(v.rgba >> 24) / 255 * tint[3];
      v.rgba = PackColor(Color{r, g, b, a});
      mergeVertices_.push_back(v);
    }
    for (uint32_t index : d.mesh->indices) mergeIndices_.push_back(base + index);
  }
  // Unchanged since the last frame (nothing moved): keep the uploaded copy.
  auto same = [](const auto& a, const auto& b) {
    // Comparing raw bytes works because a vertex is nine four-byte members with no padding between
    // them.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  };
  if (!same(mergeVertices_, out.vertices) || !same(mergeIndices_, out.indices)) {
    // Swapping hands the old arrays back as scratch space, so their capacity is used again next
    // time.
    out.vertices.swap(mergeVertices_);
    out.indices.swap(mergeIndices_);
    out.MarkChanged();
  }
  return &out;
}

void GLRenderer::UploadInstances() {
  const size_t bytes = instances_.size() * kInstanceStride;
  if (bytes == 0) return;
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Orphaned each time: the driver need not wait for draws still reading it.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Passing null gives the buffer new storage before it is filled. Capacity at least doubles when
  // it grows: 12000 bytes against a capacity of 10000 makes 20000.
  gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
}

// Switches programs if needed, then sends the camera, light and time uniforms once per camera. The
// switch must come first, since uniform calls act on the program in use.
void GLRenderer::UseProgram(Prog prog, const Matrix4& vp, Vector3 camPos) {
  Program& p = programs_[int(prog)];
  if (currentProgram_ != int(prog)) {
    gl::UseProgram(p.id);
    currentProgram_ = int(prog);
    ++stats.programSwitches;
  }
  // Uniforms stay with their program, so coming back to one under the same camera needs no resend.
  if (p.cameraStamp == cameraStamp_) return;
  p.cameraStamp = cameraStamp_;
  gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &vp.m[0][0]);
  gl::Uniform3f(p.cameraPos, camPos.x, camPos.y, camPos.z);
  // Without a main light the colour stays black, leaving the ambient terms; the preset direction
  // still gives a vector that can be normalised. A light's forward is the way it shines, so it is
  // negated to point towards the light.
  Vector3 toLight{0.35f, 0.75f, -0.55f};
  Color lc{0, 0, 0, 1};
  if (Light* l = Light::Main()) {
    toLight = -l->transform()->forward();
    lc = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
  }
  toLight = toLight.Normalized();
  gl::Uniform3f(p.lightDir, toLight.x, toLight.y, toLight.z);
  gl::Uniform3f(p.lightColor, lc.r, lc.g, lc.b);
  Color sky = RenderSettings::ambientSky(), ground = RenderSettings::ambientGround();
  gl::Uniform3f(p.ambientSky, sky.r, sky.g, sky.b);
  gl::Uniform3f(p.ambientGround, ground.r, ground.g, ground.b);
  gl::Uniform1f(p.time, Time::time());
}

void GLRenderer::SetBlend(const Material& m, bool doubleSided) {
  // 0 opaque, 1 alpha, 2 additive; + 4 double-sided.
  doubleSided = doubleSided || m.doubleSided;
  // Additive and double-sided gives 2 + 4 = 6; masking with 3 further down brings back the blend
  // mode 2.
  int state = !m.transparent() ? 0 : (m.shader == ShaderKind::Additive ? 2 : 1);
  state += doubleSided ? 4 : 0;
  if (state == blendState_) return;
  blendState_ = state;
  if (doubleSided)
    gl::Disable(GL_CULL_FACE);
  else
    gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  switch (state & 3) {
    case 0:
      gl::Disable(GL_BLEND);
      gl::DepthMask(GL_TRUE);
      break;
    case 1:
      gl::Enable(GL_BLEND);
      // Blended surfaces are tested against depth but do not write it, so they cannot hide what is
      // drawn after them. Alpha has its own factors, to accumulate coverage instead of being
      // multiplied by itself.
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      gl::DepthMask(GL_FALSE);
      break;
    case 2:
      gl::Enable(GL_BLEND);
      // Adds the colour weighted by source alpha and keeps the target's alpha unchanged.
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      gl::DepthMask(GL_FALSE);
      break;
  }
}

// Issues one run as a single instanced call. Upload() comes first because it can refuse an empty
// mesh, and because it changes the vertex array and array buffer bindings that are set again
// below.
void GLRenderer::DrawRun(const Run& run, const Matrix4& vp, Vector3 camPos) {
  // A sphere run takes its sphere from the mesh's bounds and draws the square.
  const bool impostor = run.program == Prog::LitSphere;
  Mesh& mesh = impostor ? sphereQuad_ : *run.mesh;
  if (!Upload(mesh)) return;
  const Material& m = *run.material;
  UseProgram(run.program, vp, camPos);
  SetBlend(m, impostor);
  Program& p = programs_[int(run.program)];
  Texture* tex = m.mainTexture.get();
  Font* font = run.program == Prog::Text ? Font::Default() : nullptr;
  // Text without a texture of its own reads the default font's distance atlas; other materials
  // fall through to white.
  if (!tex && font) tex = font->distanceAtlas().get();
  BindTexture(tex);
  gl::Uniform4f(p.uvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
  if (p.localBounds >= 0) {
    // Taken from the run's mesh, not from the square, so an impostor gets the real sphere's centre
    // and radius.
    Vector3 bc = run.mesh->boundsCenter();
    gl::Uniform4f(p.localBounds, bc.x, bc.y, bc.z, run.mesh->boundsRadius());
  }
  if (p.textShape >= 0) {
    // Edges in distance units: the field runs 0 to 1 over +-spread atlas pixels.
    float dilate = 0, outline = 0;
    Color oc{0, 0, 0, 1};
    m.properties.TryGetFloat(KnownProperty::FaceDilate, dilate);
    m.properties.TryGetFloat(KnownProperty::OutlineWidth, outline);
    m.properties.TryGetColor(KnownProperty::OutlineColor, oc);
    // Converts widths given in line heights into field units. With a line height of 64 and a
    // spread of 8 it is 4, so a dilation of 0.02 moves the edge from 0.5 to 0.42, and an outline
    // of 0.05 ends at 0.22.
    const float perLine = font ? font->lineHeight() / (2.0f * Font::kDistanceSpread) : 0;
    const float face = std::clamp(0.5f - dilate * perLine, 0.02f, 0.98f);
    // Never above `face`, and `face` is at least 0.02, so the limits of this clamp stay in order.
    // Equal edges mean no outline, which the flag below passes on.
    const float outer = std::clamp(face - std::max(outline, 0.0f) * perLine, 0.02f, face);
    gl::Uniform4f(p.textShape, face, outer, outer < face ? 1.0f : 0.0f, 0);
    gl::Uniform4f(p.outlineColor, oc.r, oc.g, oc.b, oc.a);
  }
  gl::BindVertexArray(mesh.gpuVao);
  // An attribute pointer remembers the array buffer bound when it is set, so the instance buffer
  // must be bound before the calls below.
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // The run's place in the shared buffer goes into the attribute offsets, since the GLSL versions
  // used here belong to GL levels without a base-instance draw.
  const size_t base = size_t(run.instance) * kInstanceStride;
  auto attribute = [&](GLuint location, int size, size_t offset) {
    gl::VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, GLsizei(kInstanceStride), reinterpret_cast<void*>(base + offset));
  };
  for (GLuint c = 0; c < 4; ++c) attribute(kInstanceLocation + c, 4, offsetof(Instance, model) + c * 4 * sizeof(float));
  for (GLuint c = 0; c < 3; ++c) attribute(kInstanceLocation + 4 + c, 3, offsetof(Instance, normal) + c * 3 * sizeof(float));
  attribute(kInstanceLocation + 7, 4, offsetof(Instance, color));
  attribute(kInstanceLocation + 8, 4, offsetof(Instance, params));
  gl::DrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, GLsizei(run.instances));
  ++stats.drawCalls;
  // Counts items, not instances: a merged run of five labels adds one draw call and five objects.
  stats.objects += int(run.count);
  if (impostor) stats.spheres += int(run.count);
}

// Reads the whole drawable, bars included, from the back buffer, so it has to follow a frame that
// has not been swapped away.
bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  Letterbox box = Platform::letterbox();
  w = box.drawableWidth;
  h = box.drawableHeight;
  rgba.resize(size_t(w) * h * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadBuffer(GL_BACK);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up; PNG rows top-down.
  const size_t stride = size_t(w) * 4;
  std::vector<uint8_t> tmp(stride);
  // Swaps rows from both ends towards the middle: with 5 rows, 0 trades with 4 and 1 with 3, and
  // row 2 stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = rgba.data() + y * stride;
    uint8_t* b = rgba.data() + (h - 1 - y) * stride;
    std::memcpy(tmp.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, tmp.data(), stride);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
  return gl::GetError() == GL_NO_ERROR;
}

// Holds the current renderer and the frame hook; a hook of 0 means none is registered. Its
// destructor detaches both callbacks, so neither the engine nor the platform calls into it
// afterwards.
struct RenderState : Singleton<RenderState> {
  std::unique_ptr<IRenderer> renderer;
  int hook = 0;
  RenderStats nullStats;
  ~RenderState() {
    if (hook) Engine::Get().RemoveHook(hook);
    Platform::SetBeforeCloseListener(nullptr);
  }
};

}  // namespace

bool Render::Start() {
  Engine::Get();  // created first, so it outlives the renderer's state at a reset
  auto& s = RenderState::Instance();
  LinkRenderComponents();
  // A null renderer gives way to GL once a window is open (reopened windows too).
  if (!(s.renderer && (s.renderer->isGL() || !Platform::IsOpen()))) {
    s.renderer.reset();
    if (Platform::IsOpen()) {
      // If Init() fails, the object dies at the end of this block and the null renderer takes
      // over. As that one is not GL, a later Start() with the window open tries again.
      auto gl = std::make_unique<GLRenderer>();
      if (gl->Init())
        s.renderer = std::move(gl);
      else
        Logger::Error("render: OpenGL renderer failed; drawing nothing");
    }
    if (!s.renderer) s.renderer = std::make_unique<NullRenderer>();
    if (s.renderer->isGL()) {
      // The window going away takes the GL renderer with it; later frames draw nothing.
      Platform::SetBeforeCloseListener([] {
        // Asking first avoids creating the state anew while the program shuts down. Replacing the
        // renderer here destroys the GL one before the window closes.
        if (!RenderState::Exists()) return;
        auto& st = RenderState::Instance();
        if (st.renderer && st.renderer->isGL()) st.renderer = std::make_unique<NullRenderer>();
        Platform::SetBeforeCloseListener(nullptr);
      });
    }
  }
  // Registered once. The hook looks the renderer up in each frame, so swapping renderers needs no
  // new hook.
  if (!s.hook)
    s.hook = Engine::Get().AddHook(Phase::Render, "Render", [] {
      if (RenderState::Exists() && RenderState::Instance().renderer) RenderState::Instance().renderer->RenderFrame();
    });
  return s.renderer->isGL();
}

// Takes the hook out before destroying the renderer, and zeroes it so that a later Start()
// registers again. Calling it twice does no harm.
void Render::Stop() {
  if (!RenderState::Exists()) return;
  auto& s = RenderState::Instance();
  if (s.hook) Engine::Get().RemoveHook(s.hook);
  s.hook = 0;
  s.renderer.reset();
}

bool Render::IsGL() { return RenderState::Exists() && RenderState::Instance().renderer && RenderState::Instance().renderer->isGL(); }

void Render::RenderNow() {
  if (RenderState::Exists() && RenderState::Instance().renderer) RenderState::Instance().renderer->RenderFrame();
}

void Render::Finish() {
  if (IsGL()) gl::Finish();
}

bool Render::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  if (!IsGL()) return false;
  return RenderState::Instance().renderer->ReadPixels(rgba, w, h);
}

// Draws, reads back and encodes, in that order; each failure is logged and returns false. Drawing
// again also restarts the frame's counters.
bool Render::SaveScreenshot(const std::string& path) {
  if (!IsGL()) {
    Logger::Warning("render: no window, no screenshot: " + path);
    return false;
  }
  // Draw again so the back buffer holds this frame even after a swap.
  RenderNow();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Logger::Error("render: reading the framebuffer failed");
    return false;
  }
  std::string err;
  if (!WritePng(path, rgba.data(), w, h, &err)) {
    Logger::Error("render: screenshot failed: " + err);
    return false;
  }
  Logger::Info("render: screenshot " + path);
  return true;
}

// The reference points into the live GL renderer, so copy the numbers if they must outlast Stop()
// or the window. Without GL it refers to a set of zeros.
const RenderStats& Render::stats() {
  auto& s = RenderState::Instance();
  if (auto* gl = dynamic_cast<GLRenderer*>(s.renderer.get())) return gl->stats;
  return s.nullStats;
}

std::string Render::DeviceName() { return IsGL() ? RenderState::Instance().renderer->Name() : "null"; }

}  // namespace tt
