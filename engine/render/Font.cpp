#include "engine/render/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"

namespace tt {

namespace {
constexpr int kAtlasSize = 2048;
constexpr int kDefaultPixelSize = 64;
constexpr int kPadding = 2;  // keeps bilinear samples of neighbours apart

struct DefaultFont : Singleton<DefaultFont> {
  std::unique_ptr<Font> font;
  bool tried = false;
};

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
  ProcessState::OnReset([] {
    if (TTF_WasInit()) TTF_Quit();
  });
  return true;
}
}  // namespace

uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = byte(i + k);
    if ((cc >> 6) != 2) {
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
  font->atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Texture::Format::Alpha8);
  font->atlas_->mipmaps = true;  // ball numbers are drawn far below the raster size
  return font;
}

Font::~Font() {
  if (font_ && TTF_WasInit()) TTF_CloseFont(static_cast<TTF_Font*>(font_));
}

void Font::ClearAtlas() {
  glyphs_.clear();
  std::fill(atlas_->pixels().begin(), atlas_->pixels().end(), 0);
  atlas_->MarkChanged();
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  ++generation_;
}

bool Font::Rasterise(uint32_t cp, Glyph& g) {
  TTF_Font* f = static_cast<TTF_Font*>(font_);
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  g.advance = float(advance);
  if (cp == ' ' || cp == '\t' || maxx <= minx) return true;  // nothing to draw
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return false;
  const int w = rgba->w, h = rgba->h;
  if (shelfX_ + w + kPadding > kAtlasSize) {  // next shelf
    shelfX_ = 1;
    shelfY_ += shelfH_ + kPadding;
    shelfH_ = 0;
  }
  if (w + 2 > kAtlasSize || shelfY_ + h + kPadding > kAtlasSize) {
    SDL_FreeSurface(rgba);
    return false;  // caller clears the atlas and retries
  }
  auto& px = atlas_->pixels();
  // The atlas is stored bottom-up; the surface is top-down.
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    int ay = kAtlasSize - 1 - (shelfY_ + y);
    uint8_t* dst = px.data() + size_t(ay) * kAtlasSize + shelfX_;
    for (int x = 0; x < w; ++x) dst[x] = row[x * 4 + 3];
  }
  SDL_FreeSurface(rgba);
  const float inv = 1.0f / kAtlasSize;
  g.width = float(w);
  g.height = float(h);
  g.top = ascent_;  // the cell spans the font's full height from the ascent line
  g.u0 = shelfX_ * inv;
  g.u1 = (shelfX_ + w) * inv;
  g.v1 = (kAtlasSize - shelfY_) * inv;
  g.v0 = (kAtlasSize - shelfY_ - h) * inv;
  atlas_->MarkChanged(kAtlasSize - shelfY_ - h, kAtlasSize - shelfY_);
  shelfX_ += w + kPadding;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Glyph& Font::Get(uint32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  Glyph g;
  if (!Rasterise(cp, g)) {
    if (shelfY_ > 1 && glyphs_.size() > 0 && TTF_GlyphIsProvided32(static_cast<TTF_Font*>(font_), cp)) {
      // Atlas full: start over; texts notice the new generation and rebuild.
      ClearAtlas();
      Rasterise(cp, g);
    }
  }
  return glyphs_.emplace(cp, g).first->second;
}

}  // namespace tt
