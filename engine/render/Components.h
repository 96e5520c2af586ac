#pragma once
// Scene components of the renderer: lights, mesh filters ("Mesh"), mesh renderers
// and 3-D text meshes. Templates declare them by type name (see
// LinkRenderComponents and the JSON format for templates).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"  // TextAnchor, shared with UI texts

namespace tt {

class Font;

// A directional light along its transform's forward (+z). The renderer uses the
// first active one; without one, only ambient light falls on lit materials.
class Light : public Component {
 public:
  Light();
  ~Light() override;
  Color color{1.0f, 0.96f, 0.9f, 1};
  float intensity = 1.0f;
  static Light* Main();
};

// Scene-wide lighting and clear settings.
struct RenderSettings {
  static Color& ambientSky();
  static Color& ambientGround();
};

// The mesh an object draws ("Mesh" in templates).
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

// Base of everything the renderer draws.
class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  // The shared material; material() gives this renderer its own copy on first use.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  Material* material();

  // Per-renderer overrides of the material's properties ("_Color" included).
  void SetFloat(std::string_view name, float v) { block_.SetFloat(name, v); }
  void SetInt(std::string_view name, int v) { block_.SetInt(name, v); }
  void SetColor(Color c) { block_.SetColor("_Color", c); }
  PropertyList& propertyBlock() { return block_; }
  const PropertyList& propertyBlock() const { return block_; }
  void ClearPropertyBlock() { block_.Clear(); }

  // Drawn after lower orders within the same queue (transparent ties).
  int sortingOrder = 0;

  // Interpolation hook for poses moved by fixed steps: when set, the renderer draws
  // at lerp(previous, current world pose, Engine::fixedStepAlpha()). Physics bodies
  // do not need it: their transforms keep their own step history (see
  // Transform::setSteppedLocalPose), which drawMatrix follows.
  bool hasPreviousPose = false;
  Vector3 previousPosition;
  Quaternion previousRotation;

  // The world matrix this renderer draws with, `alpha` (0..1) of the way through
  // the fixed step: bodies the physics simulates, and everything below them, are
  // placed between their last two steps; the rest draws at its transform's pose.
  Matrix4 drawMatrix(float alpha) const;
  // At Engine::fixedStepAlpha(), as the renderer draws this frame.
  Matrix4 drawMatrix() const;

  // The mesh to draw this frame, or null.
  virtual Mesh* drawMesh() = 0;

  static const std::vector<Renderer*>& All();

 private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  PropertyList block_;
};

class MeshRenderer : public Renderer {
 public:
  Mesh* drawMesh() override;

 private:
  Ref<MeshFilter> filter_;
};

// A text in the world (number labels, town signs). One line is
// characterSize x fontSize / 10 world units high; the anchor picks which point of
// the text block sits at the transform's origin.
enum class TextAlignment : uint8_t { Left, Center, Right };

class TextMesh : public Renderer {
 public:
  TextMesh();
  void setText(std::string_view t);
  const std::string& text() const { return text_; }
  float characterSize = 1.0f;
  int fontSize = 0;  // 0: 13
  float lineSpacing = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  Color color = Color::white();

  Mesh* drawMesh() override;
  // Rebuilds now if anything changed (also done by drawMesh).
  void Rebuild();
  int rebuildCount() const { return rebuilds_; }

 private:
  std::string text_;
  Mesh mesh_;
  // What the mesh was built from.
  std::string builtText_;
  float builtSize_ = -1, builtSpacing_ = -1;
  int builtFontSize_ = -1;
  TextAnchor builtAnchor_{};
  TextAlignment builtAlign_{};
  uint32_t builtGeneration_ = ~0u;
  int rebuilds_ = 0;
};

// Registers "Mesh", "MeshRenderer", "TextMesh" and "Light" with the component
// registry. Idempotent; the app calls it once at start-up.
void LinkRenderComponents();

// The procedural mesh a "Mesh" template entry describes (also used by tools).
std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& props, std::string& error);

}  // namespace tt
