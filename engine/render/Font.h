#pragma once
// Glyphs rasterised once by FreeType (through SDL2_ttf) into two atlases: coverage
// for the UI's texts, and signed distance for the texts in the world (ball numbers,
// signs), whose edge and outline the shader draws at any size. A glyph is added the
// first time a text needs it; unchanged texts cause no texture work. The default
// font is a CJK font (WenQuanYi Micro Hei), else DejaVu Sans; the setting
// "render.font" overrides.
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
  float pad = 0;                         // margin around the glyph's box on each side (distance glyphs)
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

  // How far the distance field reaches on either side of an edge, in atlas pixels
  // of pixelSize(): edges can be moved (bold, outlines) by up to this much.
  static constexpr int kDistanceSpread = 8;

  // A glyph for the code point, rasterised on first request. Missing glyphs give
  // the replacement box's metrics or an empty glyph.
  const Glyph& Get(uint32_t codepoint);
  // The same glyph in the distance atlas: same advance, its cell `pad` larger on
  // every side (the field around the ink).
  const Glyph& GetDistance(uint32_t codepoint);
  int pixelSize() const { return pixelSize_; }
  float lineHeight() const { return lineHeight_; }
  float ascent() const { return ascent_; }
  const std::shared_ptr<Texture>& atlas() const { return coverage_.texture; }
  const std::shared_ptr<Texture>& distanceAtlas() const { return distance_.texture; }
  // Bumped when an atlas was cleared and glyphs moved (texts rebuild their mesh).
  uint32_t generation() const { return coverage_.generation; }
  uint32_t distanceGeneration() const { return distance_.generation; }
  size_t glyphCount() const { return coverage_.glyphs.size(); }

 private:
  // Glyph cells packed on shelves; cleared and refilled when full.
  struct Atlas {
    std::shared_ptr<Texture> texture;
    std::unordered_map<uint32_t, Glyph> glyphs;
    int shelfX = 1, shelfY = 1, shelfH = 0;
    uint32_t generation = 0;
    // Copies a w x h cell (rows top first) in and sets the glyph's rectangle;
    // false when the atlas is full.
    bool Place(const uint8_t* cell, int w, int h, int pitch, int stride, Glyph& g);
    void Clear();
  };
  Font() = default;
  bool Rasterise(uint32_t cp, Glyph& out);
  bool RasteriseDistance(uint32_t cp, Glyph& out);
  const Glyph& Lookup(Atlas& atlas, uint32_t cp, bool (Font::*rasterise)(uint32_t, Glyph&));
  void* font_ = nullptr;       // TTF_Font
  void* largeFont_ = nullptr;  // TTF_Font at kDistanceOversample x, opened on first use
  std::string path_;
  int pixelSize_ = 0;
  float lineHeight_ = 0, ascent_ = 0;
  Atlas coverage_, distance_;
};

// Decodes one UTF-8 code point at `i` and advances it; invalid bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace tt
