/*
 * Finds and opens fonts and rasterises their glyphs on demand into two texture atlases, one of
 * plain coverage and one of distance fields. Get and GetDistance both go through Lookup, which
 * returns a cached glyph or calls the matching rasteriser; that one renders through SDL_ttf and
 * has the atlas place the pixels on a shelf. A full atlas is wiped and its generation raised, so
 * texture coordinates taken earlier no longer hold. The returned glyph references point into the
 * atlas's map and also die with that wipe, so copy what must outlive another lookup.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"
#include "engine/render/DistanceField.h"

namespace tt {

namespace {
constexpr int kAtlasSize = 2048;
constexpr int kDistanceAtlasSize = 1024;
constexpr int kDistanceOversample = 2;
constexpr int kDefaultPixelSize = 64;
constexpr int kPadding = 2;  // keeps bilinear samples of neighbours apart

// `tried` remembers a failed search too, so a missing font is looked for and logged once, not on
// each call.
struct DefaultFont : Singleton<DefaultFont> {
  std::unique_ptr<Font> font;
  bool tried = false;
};

// Returns the path of the closest match, or an empty string. Fontconfig normally settles for some
// other font when the family asked for is absent, so a result does not prove that the family is
// installed.
std::string FontconfigMatch(const char* pattern) {
  std::string out;
  if (!FcInit()) return out;
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!p) return out;
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
    FcChar8* file = nullptr;
    // The string belongs to the matched pattern, so it is copied before that pattern is destroyed.
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) out = reinterpret_cast<char*>(file);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return out;
}

bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    Logger::Error(std::string("render: font engine failed: ") + TTF_GetError());
    return false;
  }
  // Registered only when this call started SDL_ttf; if it was already running, whoever started it
  // keeps the duty to quit.
  ProcessState::OnReset([] {
    if (TTF_WasInit()) TTF_Quit();
  });
  return true;
}
}  // namespace

// Decodes one UTF-8 sequence at `i`, which must be below the string's size, and moves `i` past it.
// The bytes E4 BD A0 give 4, then 0x13D, then 0x4F60.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  // Zero marks a byte that cannot start a sequence, such as a stray continuation byte.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = byte(i + k);
    if ((cc >> 6) != 2) {
      // Steps over the lead byte alone, so the byte that broke the sequence is read again as a
      // start: E4 41 42 gives U+FFFD, then A, then B.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += len;
  return cp;
}

std::string Font::FindDefaultPath() {
  namespace fs = std::filesystem;
  // With an error code, exists() reports a file system failure as false and does not throw.
  std::error_code ec;
  std::string configured = Settings::GetString("render.font");
  if (!configured.empty() && fs::exists(configured, ec)) return configured;
  const char* known[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  for (const char* k : known)
    if (fs::exists(k, ec)) return k;
  std::string cjk = FontconfigMatch("WenQuanYi Micro Hei:lang=zh-cn");
  if (!cjk.empty()) return cjk;
  if (fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ec))
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return FontconfigMatch("sans-serif");
}

Font* Font::Default() {
  // The font engine must be up before the holder exists: teardown runs newest
  // first, so the holder then closes its font before the engine quits.
  if (!EnsureTtf()) return nullptr;
  auto& d = DefaultFont::Instance();
  if (!d.tried) {
    d.tried = true;
    std::string path = FindDefaultPath();
    if (path.empty())
      Logger::Error("render: no font found (set render.font)");
    else
      d.font = Open(path, kDefaultPixelSize);
  }
  return d.font.get();
}

std::unique_ptr<Font> Font::Open(const std::string& path, int pixelSize) {
  if (!EnsureTtf()) return nullptr;
  // Index 0 picks the first face when the file is a collection.
  TTF_Font* f = TTF_OpenFontIndex(path.c_str(), pixelSize, 0);
  if (!f) {
    Logger::Error("render: cannot open font " + path + ": " + TTF_GetError());
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->font_ = f;
  font->pixelSize_ = pixelSize;
  font->lineHeight_ = float(TTF_FontLineSkip(f));
  font->ascent_ = float(TTF_FontAscent(f));
  font->path_ = path;
  font->coverage_.texture = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Texture::Format::Alpha8);
  font->coverage_.texture->mipmaps = true;  // UI texts are drawn well below the raster size
  font->coverage_.texture->rowUpdates = true;
  // A distance field minifies cleanly without mipmaps (the shader's edge follows
  // the pixel footprint).
  font->distance_.texture = std::make_shared<Texture>(kDistanceAtlasSize, kDistanceAtlasSize, Texture::Format::Alpha8);
  return font;
}

Font::~Font() {
  // Once SDL_ttf has shut down its fonts must not be closed any more, so the handles are then left
  // alone.
  if (TTF_WasInit()) {
    if (font_) TTF_CloseFont(static_cast<TTF_Font*>(font_));
    if (largeFont_) TTF_CloseFont(static_cast<TTF_Font*>(largeFont_));
  }
}

void Font::Atlas::Clear() {
  glyphs.clear();
  std::fill(texture->pixels().begin(), texture->pixels().end(), 0);
  texture->MarkChanged();
  // Shelves start one pixel in, leaving a border at the atlas edge.
  shelfX = shelfY = 1;
  shelfH = 0;
  ++generation;
}

// Copies a w x h cell to the current shelf and fills in the glyph's size and texture coordinates.
// `pitch` is the bytes between rows, `stride` the bytes between pixels. Returns false when the
// cell does not fit, with no pixels written.
bool Font::Atlas::Place(const uint8_t* cell, int w, int h, int pitch, int stride, Glyph& g) {
  const int size = texture->width();
  // In a 2048 atlas with shelfX at 2000, a cell 60 wide would need 2062, so it opens a new shelf
  // below the tallest cell of this one.
  if (shelfX + w + kPadding > size) {  // next shelf
    shelfX = 1;
    shelfY += shelfH + kPadding;
    shelfH = 0;
  }
  if (w + 2 > size || shelfY + h + kPadding > size) return false;
  auto& px = texture->pixels();
  // The atlas is stored bottom-up; cells come top-down.
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = cell + size_t(y) * pitch;
    // With shelfY at 1 in a 2048 atlas, the cell's top row lands in stored row 2046, and v1 is
    // that row's upper edge, 2047 / 2048.
    uint8_t* dst = px.data() + size_t(size - 1 - (shelfY + y)) * size + shelfX;
    for (int x = 0; x < w; ++x) dst[x] = row[x * stride];
  }
  const float inv = 1.0f / float(size);
  g.width = float(w);
  g.height = float(h);
  g.u0 = float(shelfX) * inv;
  g.u1 = float(shelfX + w) * inv;
  g.v1 = float(size - shelfY) * inv;
  g.v0 = float(size - shelfY - h) * inv;
  texture->MarkChanged(size - shelfY - h, size - shelfY);
  shelfX += w + kPadding;
  shelfH = std::max(shelfH, h);
  return true;
}

namespace {
// A glyph's pixels as RGBA rows (alpha = coverage); null when it has no ink.
SDL_Surface* RenderGlyph(TTF_Font* f, uint32_t cp) {
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  // RGBA32 fixes the byte order in memory, so alpha is byte 3 of each pixel on any platform. The
  // caller frees the returned surface.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return rgba;
}
}  // namespace

// False can mean no metrics, a failed rendering or a full atlas; Lookup sorts these out. The
// advance is set before the blank test, so a space still moves the pen.
bool Font::Rasterise(uint32_t cp, Glyph& g) {
  TTF_Font* f = static_cast<TTF_Font*>(font_);
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  g.advance = float(advance);
  if (cp == ' ' || cp == '\t' || maxx <= minx) return true;  // nothing to draw
  SDL_Surface* rgba = RenderGlyph(f, cp);
  if (!rgba) return false;
  // Starting at byte 3 and stepping by 4 reads only the alpha channel.
  const bool placed = coverage_.Place(static_cast<const uint8_t*>(rgba->pixels) + 3, rgba->w, rgba->h, rgba->pitch, 4, g);
  SDL_FreeSurface(rgba);
  g.top = ascent_;  // the cell spans the font's full height from the ascent line
  return placed;
}

bool Font::RasteriseDistance(uint32_t cp, Glyph& g) {
  TTF_Font* f = static_cast<TTF_Font*>(font_);
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  g.advance = float(advance);
  if (cp == ' ' || cp == '\t' || maxx <= minx) return true;
  // The field comes from a rendering kDistanceOversample times larger, so edges
  // fall between stored pixels where the outline really runs.
  if (!largeFont_) largeFont_ = TTF_OpenFontIndex(path_.c_str(), pixelSize_ * kDistanceOversample, 0);
  if (!largeFont_) return false;
  SDL_Surface* rgba = RenderGlyph(static_cast<TTF_Font*>(largeFont_), cp);
  if (!rgba) return false;
  std::vector<uint8_t> coverage(size_t(rgba->w) * size_t(rgba->h)), field;
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) coverage[size_t(y) * rgba->w + x] = row[x * 4 + 3];
  }
  int w = 0, h = 0;
  GlyphDistanceField(coverage.data(), rgba->w, rgba->h, rgba->w, kDistanceOversample, kDistanceSpread, field, w, h);
  SDL_FreeSurface(rgba);
  g.pad = float(kDistanceSpread);
  // The field has a margin of `pad` around the glyph, so its top edge starts that much above the
  // ascent line.
  g.top = ascent_ + g.pad;
  return distance_.Place(field.data(), w, h, w, 1, g);
}

// A failure is stored as well, so a glyph that cannot be drawn is not rasterised again until the
// atlas is wiped.
const Glyph& Font::Lookup(Atlas& atlas, uint32_t cp, bool (Font::*rasterise)(uint32_t, Glyph&)) {
  if (auto it = atlas.glyphs.find(cp); it != atlas.glyphs.end()) return it->second;
  Glyph g;
  if (!(this->*rasterise)(cp, g)) {
    // A wipe needs at least one filled shelf and a glyph the font really has; otherwise an
    // unsupported character would throw away a good atlas.
    if (atlas.shelfY > 1 && !atlas.glyphs.empty() && TTF_GlyphIsProvided32(static_cast<TTF_Font*>(font_), cp)) {
      // Atlas full: start over; texts notice the new generation and rebuild.
      atlas.Clear();
      // The failed attempt may have set some fields, so the second one starts from a blank glyph.
      g = Glyph{};
      (this->*rasterise)(cp, g);
    }
  }
  return atlas.glyphs.emplace(cp, g).first->second;
}

const Glyph& Font::Get(uint32_t cp) { return Lookup(coverage_, cp, &Font::Rasterise); }
const Glyph& Font::GetDistance(uint32_t cp) {
  // The digits all at once: every ball number is made of them, and a field costs
  // about a millisecond, too much to pay mid-level one new digit at a time.
  if (distance_.glyphs.empty())
    for (uint32_t digit = '0'; digit <= '9'; ++digit) Lookup(distance_, digit, &Font::RasteriseDistance);
  // On the first call a requested digit is already in the map by now, so it costs no second field.
  return Lookup(distance_, cp, &Font::RasteriseDistance);
}

}  // namespace tt
