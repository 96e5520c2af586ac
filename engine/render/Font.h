#pragma once
// Glyphs rasterised once by FreeType (through SDL2_ttf) into an alpha atlas that
// the text meshes and UI texts share. A glyph is added the first time a text needs
// it; unchanged texts cause no texture work. The default font is a CJK font
// (WenQuanYi Micro Hei), else DejaVu Sans; the setting "render.font" overrides.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace tt {

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas rectangle (v up)
  float width = 0, height = 0;           // cell size in atlas pixels
  float top = 0;                         // cell top above the baseline
  float advance = 0;                     // pen advance in atlas pixels
};

class Font {
 public:
  // The shared default font (opened on first use). Null when no font file opens.
  static Font* Default();
  // Opens `path` rasterised at `pixelSize`. Null (and a log line) on failure.
  static std::unique_ptr<Font> Open(const std::string& path, int pixelSize);
  // The font file the default font uses: setting, known paths, then fontconfig.
  static std::string FindDefaultPath();
  ~Font();

  // A glyph for the code point, rasterised on first request. Missing glyphs give
  // the replacement box's metrics or an empty glyph.
  const Glyph& Get(uint32_t codepoint);
  int pixelSize() const { return pixelSize_; }
  float lineHeight() const { return lineHeight_; }
  float ascent() const { return ascent_; }
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  // Bumped when the atlas was cleared and glyphs moved (texts rebuild their mesh).
  uint32_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  Font() = default;
  bool Rasterise(uint32_t cp, Glyph& out);
  void ClearAtlas();
  void* font_ = nullptr;  // TTF_Font
  int pixelSize_ = 0;
  float lineHeight_ = 0, ascent_ = 0;
  std::shared_ptr<Texture> atlas_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  uint32_t generation_ = 0;
};

// Decodes one UTF-8 code point at `i` and advances it; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace tt
