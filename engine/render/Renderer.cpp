#include <algorithm>
#include <cmath>
#include <cstring>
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
#include "engine/render/GL.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Render.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Shaders.h"
#include "engine/render/UIPass.h"
#include "engine/scene/Camera.h"

namespace tt {

namespace {

struct Program {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normalMat = -1, uvTransform = -1, color = -1, mainTex = -1;
  GLint lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1, cameraPos = -1;
  GLint smoothness = -1, lighting = -1, fill = -1, energy = -1, animLerp = -1, time = -1, localBounds = -1;
  uint32_t cameraStamp = 0;  // camera uniforms are current for this stamp
};

// Frustum planes (a, b, c, d) with inside >= 0, from a view-projection matrix.
struct Frustum {
  Vector4 planes[6];
  void From(const Matrix4& vp) {
    Vector4 r0 = vp.Row(0), r1 = vp.Row(1), r2 = vp.Row(2), r3 = vp.Row(3);
    auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
    planes[0] = add(r3, r0, 1);
    planes[1] = add(r3, r0, -1);
    planes[2] = add(r3, r1, 1);
    planes[3] = add(r3, r1, -1);
    planes[4] = add(r3, r2, 1);
    planes[5] = add(r3, r2, -1);
    for (auto& p : planes) {
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
  }
  bool Visible(Vector3 c, float r) const {
    for (const auto& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
  }
};

float MaxScale(const Matrix4& m) {
  auto len = [&](int c) { return std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]); };
  return std::max({len(0), len(1), len(2)});
}

void NormalMatrix(const Matrix4& model, float out[9]) {
  Matrix4 inv = model.Inverse();
  // Transpose of the inverse's upper 3 x 3, column-major.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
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
  bool Compile(ShaderKind kind);
  void DrawCamera(Camera* cam, const Letterbox& box);
  void Collect(Camera* cam, const Frustum& frustum, Vector3 camPos, Vector3 camFwd);
  void Draw(const DrawItem& item, Camera* cam, const Matrix4& vp, Vector3 camPos);
  void UseProgram(ShaderKind kind, const Matrix4& vp, Vector3 camPos);
  void SetBlend(ShaderKind kind, const Material& m);
  bool Upload(Mesh& mesh);
  void BindTexture(Texture* t);

  Program programs_[int(ShaderKind::Count)];
  std::vector<Camera*> cameras_;
  std::vector<DrawItem> opaque_, transparent_;
  std::shared_ptr<Texture> white_;
  std::string name_;
  UIPass ui_;
  EffectMeshes effects_;
  uint32_t cameraStamp_ = 0;
  int currentProgram_ = -1;
  int blendState_ = -1;
  GLuint boundTexture_ = 0;
  bool gles_ = false;
};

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
  for (int k = 0; k < int(ShaderKind::Count); ++k)
    if (!Compile(ShaderKind(k))) return false;
  white_ = Texture::White();
  opaque_.reserve(512);
  transparent_.reserve(256);
  cameras_.reserve(8);
  if (!ui_.Init(gles_)) return false;
  return true;
}

GLRenderer::~GLRenderer() {
  RenderResources::Flush();
  for (auto& p : programs_)
    if (p.id) gl::DeleteProgram(p.id);
  ui_.Shutdown();
  RenderResources::SetDeviceAlive(false);
}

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

bool GLRenderer::Compile(ShaderKind kind) {
  const char* defines = "";
  switch (kind) {
    case ShaderKind::Lit: defines = "#define SHADER_LIT 1\n"; break;
    case ShaderKind::Unlit:
    case ShaderKind::Transparent:
    case ShaderKind::Additive: defines = "#define SHADER_UNLIT 1\n"; break;
    case ShaderKind::Text: defines = "#define SHADER_TEXT 1\n"; break;
    case ShaderKind::Energy: defines = "#define SHADER_ENERGY 1\n"; break;
    default: break;
  }
  std::string log;
  GLuint id = BuildProgram(gles_, shaders::kVertex, shaders::kFragment, defines, log);
  if (!id) {
    Logger::Error(std::string("render: shader ") + ShaderName(kind) + " failed: " + log);
    return false;
  }
  Program& p = programs_[int(kind)];
  p.id = id;
  auto loc = [&](const char* n) { return gl::GetUniformLocation(id, n); };
  p.viewProj = loc("uViewProj");
  p.model = loc("uModel");
  p.normalMat = loc("uNormalMat");
  p.uvTransform = loc("uUVTransform");
  p.color = loc("uColor");
  p.mainTex = loc("uMainTex");
  p.lightDir = loc("uLightDir");
  p.lightColor = loc("uLightColor");
  p.ambientSky = loc("uAmbientSky");
  p.ambientGround = loc("uAmbientGround");
  p.cameraPos = loc("uCameraPos");
  p.smoothness = loc("uSmoothness");
  p.lighting = loc("uLighting");
  p.fill = loc("uFill");
  p.energy = loc("uEnergy");
  p.animLerp = loc("uAnimLerp");
  p.time = loc("uTime");
  p.localBounds = loc("uLocalBounds");
  gl::UseProgram(id);
  gl::Uniform1i(p.mainTex, 0);
  return true;
}

bool GLRenderer::Upload(Mesh& mesh) {
  const uint32_t device = RenderResources::DeviceGeneration();
  if (mesh.gpuDevice != device) {
    mesh.gpuVao = mesh.gpuVbo = mesh.gpuIbo = 0;
    mesh.gpuVersion = 0;
    mesh.gpuVertexCapacity = mesh.gpuIndexCapacity = 0;
    mesh.gpuDevice = device;
  }
  if (mesh.gpuVao && mesh.gpuVersion == mesh.version()) return true;
  if (mesh.vertices.empty() || mesh.indices.empty()) return false;
  if (!mesh.gpuVao) {
    gl::GenVertexArrays(1, &mesh.gpuVao);
    gl::GenBuffers(1, &mesh.gpuVbo);
    gl::GenBuffers(1, &mesh.gpuIbo);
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
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  } else {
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
  mesh.gpuVersion = mesh.version();
  ++stats.meshUploads;
  return true;
}

}  // namespace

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
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!t.gpuTexture) {
    gl::GenTextures(1, &t.gpuTexture);
    gl::BindTexture(GL_TEXTURE_2D, t.gpuTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GLint(internal), t.width(), t.height(), 0, format, GL_UNSIGNED_BYTE, t.pixels().data());
  } else {
    gl::BindTexture(GL_TEXTURE_2D, t.gpuTexture);
    int y0 = std::clamp(t.dirtyBegin, 0, t.height()), y1 = std::clamp(t.dirtyEnd, y0, t.height());
    if (y1 > y0)
      gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, t.width(), y1 - y0, format, GL_UNSIGNED_BYTE,
                        t.pixels().data() + size_t(y0) * t.width() * t.bytesPerPixel());
  }
  const GLint filter = t.linearFilter ? GL_LINEAR : GL_NEAREST;
  if (t.mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.gpuVersion = t.version();
  t.dirtyBegin = t.dirtyEnd = 0;
  ++uploads;
}

namespace {

void GLRenderer::BindTexture(Texture* t) {
  if (!t) t = white_.get();
  UploadTexture(*t, stats.textureUploads);
  if (boundTexture_ != t->gpuTexture) {
    gl::BindTexture(GL_TEXTURE_2D, t->gpuTexture);
    boundTexture_ = t->gpuTexture;
  }
}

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
  gl::BindVertexArray(0);
  effects_.EndFrame();
}

void GLRenderer::DrawCamera(Camera* cam, const Letterbox& box) {
  ++stats.cameras;
  ++cameraStamp_;
  switch (cam->clearFlags) {
    case CameraClear::Skybox:
    case CameraClear::SolidColor: {
      Color c = cam->backgroundColor;
      gl::ClearColor(c.r, c.g, c.b, 1);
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
  Frustum frustum;
  frustum.From(vp);
  const Vector3 camPos = cam->transform()->position();
  const Vector3 camFwd = cam->transform()->forward();
  Collect(cam, frustum, camPos, camFwd);

  // Opaque: grouped by shader and material, front to back within a group.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    if (a.material->shader != b.material->shader) return a.material->shader < b.material->shader;
    if (a.material->id() != b.material->id()) return a.material->id() < b.material->id();
    return a.depth < b.depth;
  });
  // Transparent: queue, then back to front, then sorting order.
  std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.depth > b.depth;
  });
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  for (const DrawItem& d : opaque_) Draw(d, cam, vp, camPos);
  for (const DrawItem& d : transparent_) Draw(d, cam, vp, camPos);
  gl::DepthMask(GL_TRUE);

  // Canvases placed with this camera (screen space before it, or world space).
  // Their nodes' layers were already judged by the canvas's own mask.
  currentProgram_ = -1;
  blendState_ = -1;
  boundTexture_ = 0;
  stats.uiItems += ui_.Draw(cam, box, stats.drawCalls, stats.textureUploads);
}

void GLRenderer::Collect(Camera* cam, const Frustum& frustum, Vector3 camPos, Vector3 camFwd) {
  opaque_.clear();
  transparent_.clear();
  const uint32_t mask = cam->cullingMask & ~(1u << Layers::HideUI);
  const float alpha = Mathf::Clamp01(Engine::Get().fixedStepAlpha());
  for (Renderer* r : Renderer::All()) {
    if (!r->isActiveAndEnabled()) continue;
    int layer = r->gameObject()->layer();
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
    const Material* m = r->sharedMaterial().get();
    if (!m) continue;
    Mesh* mesh = r->drawMesh();
    if (!mesh) continue;
    const Matrix4 model = r->drawMatrix(alpha);
    Vector3 centre = model.MultiplyPoint3x4(mesh->boundsCenter());
    float radius = mesh->boundsRadius() * MaxScale(model);
    if (!frustum.Visible(centre, radius)) {
      ++stats.culled;
      continue;
    }
    DrawItem item{mesh, m, &r->propertyBlock(), r->sortingOrder, model, Vector3::Dot(centre - camPos, camFwd)};
    (m->transparent() ? transparent_ : opaque_).push_back(item);
  }
  Transform* ct = cam->transform();
  effects_.Collect(mask, camPos, camFwd, ct->right(), ct->up(), transparent_);
}

void GLRenderer::UseProgram(ShaderKind kind, const Matrix4& vp, Vector3 camPos) {
  Program& p = programs_[int(kind)];
  if (currentProgram_ != int(kind)) {
    gl::UseProgram(p.id);
    currentProgram_ = int(kind);
    ++stats.programSwitches;
  }
  if (p.cameraStamp == cameraStamp_) return;
  p.cameraStamp = cameraStamp_;
  gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &vp.m[0][0]);
  gl::Uniform3f(p.cameraPos, camPos.x, camPos.y, camPos.z);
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

void GLRenderer::SetBlend(ShaderKind kind, const Material& m) {
  // 0 opaque, 1 alpha, 2 additive; + 4 double-sided.
  int state = !m.transparent() ? 0 : (kind == ShaderKind::Additive ? 2 : 1);
  state += m.doubleSided ? 4 : 0;
  if (state == blendState_) return;
  blendState_ = state;
  if (m.doubleSided)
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
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      gl::DepthMask(GL_FALSE);
      break;
    case 2:
      gl::Enable(GL_BLEND);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      gl::DepthMask(GL_FALSE);
      break;
  }
}

float Prop(const PropertyList& block, const Material& m, std::string_view name, float fallback) {
  float v;
  if (block.TryGetFloat(name, v)) return v;
  if (m.properties.TryGetFloat(name, v)) return v;
  return fallback;
}

void GLRenderer::Draw(const DrawItem& d, Camera*, const Matrix4& vp, Vector3 camPos) {
  if (!Upload(*d.mesh)) return;
  const Material& m = *d.material;
  static const PropertyList kNoBlock;
  const PropertyList& block = d.block ? *d.block : kNoBlock;
  ShaderKind kind = m.shader;
  UseProgram(kind, vp, camPos);
  SetBlend(kind, m);
  Program& p = programs_[int(kind)];
  BindTexture(m.mainTexture.get());
  Color c = m.color;
  if (Color bc; block.TryGetColor("_Color", bc)) c = bc;
  gl::Uniform4f(p.color, c.r, c.g, c.b, c.a);
  gl::Uniform4f(p.uvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
  gl::Uniform1f(p.smoothness, Prop(block, m, "_Smoothness", m.smoothness));
  gl::UniformMatrix4fv(p.model, 1, GL_FALSE, &d.model.m[0][0]);
  float nm[9];
  NormalMatrix(d.model, nm);
  gl::UniformMatrix3fv(p.normalMat, 1, GL_FALSE, nm);
  if (p.lighting >= 0) gl::Uniform1f(p.lighting, Prop(block, m, "_Lighting", 0));
  if (p.fill >= 0) gl::Uniform1f(p.fill, Prop(block, m, "_Fill", 1));
  if (p.energy >= 0) gl::Uniform1f(p.energy, Prop(block, m, "_EnergyValue", 0));
  if (p.animLerp >= 0) gl::Uniform1f(p.animLerp, Prop(block, m, "_AnimLerp", 0));
  if (p.localBounds >= 0) {
    Vector3 bc = d.mesh->boundsCenter();
    gl::Uniform4f(p.localBounds, bc.x, bc.y, bc.z, d.mesh->boundsRadius());
  }
  gl::BindVertexArray(d.mesh->gpuVao);
  gl::DrawElements(GL_TRIANGLES, GLsizei(d.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  ++stats.objects;
}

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
        if (!RenderState::Exists()) return;
        auto& st = RenderState::Instance();
        if (st.renderer && st.renderer->isGL()) st.renderer = std::make_unique<NullRenderer>();
        Platform::SetBeforeCloseListener(nullptr);
      });
    }
  }
  if (!s.hook)
    s.hook = Engine::Get().AddHook(Phase::Render, "Render", [] {
      if (RenderState::Exists() && RenderState::Instance().renderer) RenderState::Instance().renderer->RenderFrame();
    });
  return s.renderer->isGL();
}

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

const RenderStats& Render::stats() {
  auto& s = RenderState::Instance();
  if (auto* gl = dynamic_cast<GLRenderer*>(s.renderer.get())) return gl->stats;
  return s.nullStats;
}

std::string Render::DeviceName() { return IsGL() ? RenderState::Instance().renderer->Name() : "null"; }

}  // namespace tt
