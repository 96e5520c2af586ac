#pragma once
// Materials: a shader, a colour, a main texture and named float and int
// properties ("_EnergyValue", "_AnimLerp", "_Lighting", "_Fill", ...). Renderers
// share a material; a per-renderer PropertyBlock overrides single properties
// without touching the shared one (SetFloat("_Fill", v) on one ball only).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace tt {

// Built-in shaders. Lit: directional light + hemispheric ambient + soft specular
// (+ "_Lighting" 1 highlights). Unlit: colour x texture, opaque. Transparent:
// alpha-blended, no depth writes. Additive: glow effects. Text: alpha from a glyph
// atlas. Energy: a lit glass sphere filled up to "_EnergyValue", flashed by
// "_AnimLerp".
enum class ShaderKind : uint8_t { Lit, Unlit, Transparent, Additive, Text, Energy, Count };

const char* ShaderName(ShaderKind k);
// Accepts the names above (case-insensitive); false for an unknown name.
bool ParseShaderName(std::string_view name, ShaderKind& out);

// The properties the built-in shaders read, found without comparing names.
enum class KnownProperty : uint8_t {
  Color,         // "_Color"
  Smoothness,    // "_Smoothness"
  Lighting,      // "_Lighting"
  Fill,          // "_Fill"
  EnergyValue,   // "_EnergyValue"
  AnimLerp,      // "_AnimLerp"
  FaceDilate,    // "_FaceDilate": text edges pushed out, in line heights
  OutlineWidth,  // "_OutlineWidth": text outline, in line heights
  OutlineColor,  // "_OutlineColor"
  Count
};

// Named values; setting an existing name never allocates.
class PropertyList {
 public:
  PropertyList() { known_.fill(-1); }
  void SetFloat(std::string_view name, float v);
  void SetInt(std::string_view name, int v);
  void SetColor(std::string_view name, Color c);
  bool TryGetFloat(std::string_view name, float& out) const;  // ints read as floats
  bool TryGetColor(std::string_view name, Color& out) const;
  bool TryGetFloat(KnownProperty p, float& out) const;
  bool TryGetColor(KnownProperty p, Color& out) const;
  bool Has(std::string_view name) const;
  void Remove(std::string_view name);
  void Clear() {
    entries_.clear();
    known_.fill(-1);
  }
  bool empty() const { return entries_.empty(); }
  uint32_t version() const { return version_; }

  struct Entry {
    std::string name;
    enum class Kind : uint8_t { Float, Int, Color } kind = Kind::Float;
    float f = 0;
    int i = 0;
    Color c;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  Entry* Find(std::string_view name);
  const Entry* Find(std::string_view name) const;
  Entry& Upsert(std::string_view name);
  void IndexKnown();
  std::vector<Entry> entries_;
  std::array<int8_t, size_t(KnownProperty::Count)> known_;  // entry index, -1 when unset
  uint32_t version_ = 0;
};

class Material {
 public:
  explicit Material(ShaderKind shader = ShaderKind::Lit, Color color = Color::white());
  std::shared_ptr<Material> Clone() const;

  std::string name;
  ShaderKind shader;
  Color color;
  std::shared_ptr<Texture> mainTexture;  // null samples white
  Vector2 textureScale{1, 1}, textureOffset{0, 0};
  float smoothness = 0.5f;  // specular tightness and strength of Lit
  bool doubleSided = false;
  // Lit: light computed per vertex ("shading": "vertex") instead of per pixel
  // (the default). For the static parts of the board (its frame, the obstacles):
  // flat faces seen from afar take the same light at a fraction of the cost; a
  // curved glossy surface would lose its highlight.
  bool vertexLit = false;
  // Opaque queue below 2500, transparent from 2500; later draws over earlier.
  int renderQueue = 2000;
  PropertyList properties;
  uint32_t id() const { return id_; }  // stable per material, for batching

  void SetFloat(std::string_view n, float v) { properties.SetFloat(n, v); }
  void SetInt(std::string_view n, int v) { properties.SetInt(n, v); }
  float GetFloat(std::string_view n) const;
  int GetInt(std::string_view n) const { return int(GetFloat(n)); }
  bool HasProperty(std::string_view n) const { return properties.Has(n); }
  bool transparent() const { return renderQueue >= 2500; }

  // {"shader": "Lit", "color": "#ff8800" | [r, g, b, a], "texture": "Textures/x.png",
  //  "smoothness": 0.5, "queue": 3000, "doubleSided": false, "shading": "pixel" | "vertex",
  //  "floats": {"_Fill": 1}, "ints": {"_Lighting": 0}, "colors": {"_OutlineColor": "#1A1530"}}
  // Refuses (with `error`) wrong types and numbers outside what their use takes.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& j, std::string& error);
  // Deepest nesting a material file may have.
  static constexpr int kMaxDepth = 16;
  // A material file under the asset root, loaded once per path.
  static std::shared_ptr<Material> LoadAsset(const std::string& relativePath);
  static int DefaultQueue(ShaderKind k);

 private:
  uint32_t id_;
};

bool ParseColorValue(const nlohmann::json& j, Color& out);

}  // namespace tt
