/*
 * Builds the draw items for images and text, and holds the UTF-8 decoding and line breaking that
 * text needs. AppendUIDraw adds an item to the context's list, Place fills in its geometry, and
 * the graphic adds its own fields. Text keeps its lines between frames and lays them out again
 * through TextMetrics when an input it tracks has changed. Items point at sprites, strings and
 * lines owned by the components, so they must not outlive them.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tt {

// ---- draw context ----

Vector2 UIDrawContext::ToScreen(Vector3 w) const {
  // The canvas matrix takes precedence over the camera; with neither, world x and y already are
  // screen pixels.
  if (screenFromCanvas) {
    Vector3 s = worldToCanvas.MultiplyPoint3x4(w);
    return {s.x, s.y};
  }
  if (camera) {
    Vector3 s = camera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  return {w.x, w.y};
}

void UIDrawContext::Place(UIDrawItem& it, const Rect& r) const {
  Vector3 local[4] = {{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
  // Inverted extremes, so the first corner sets all four. The result is the upright box around the
  // quad: a 100 x 40 rectangle turned by 90 degrees gives 40 x 100.
  float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
  for (int i = 0; i < 4; ++i) {
    it.world[i] = localToWorld.MultiplyPoint3x4(local[i]);
    it.screen[i] = ToScreen(it.world[i]);
    minx = std::min(minx, it.screen[i].x);
    maxx = std::max(maxx, it.screen[i].x);
    miny = std::min(miny, it.screen[i].y);
    maxy = std::max(maxy, it.screen[i].y);
  }
  it.screenBounds = {minx, miny, maxx - minx, maxy - miny};
  it.clipped = clipped;
  it.clip = clip;
  it.worldSpace = worldSpace;
  it.camera = camera;
  it.canvasSortingOrder = canvas ? canvas->sortingOrder : 0;
}

// ---- Graphic ----

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Color Graphic::DrawColor(float groupAlpha) const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a * groupAlpha};
}

// ---- Image ----

const std::string& Image::spriteName() const {
  // A static string, so that a reference can be returned when there is no sprite.
  static const std::string empty;
  return sprite_ ? sprite_->name : empty;
}

bool Image::SetSpriteByName(const std::string& ref) {
  auto s = SpriteAtlases::Resolve(ref);
  if (!s) return false;
  sprite_ = std::move(s);
  return true;
}

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite_) return;
  // Bringing both anchors to one point makes the size delta the whole size, not an addition to a
  // stretched span.
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta(sprite_->size);
}

void Image::AppendUIDraw(const UIDrawContext& ctx) {
  // A transparent image is still emitted: invisible hit areas are common (the
  // renderer skips items with alpha 0).
  Color c = DrawColor(ctx.alpha);
  // The reference holds only until the list grows, so the item must be filled before anything else
  // is appended.
  UIDrawItem& it = ctx.items->emplace_back();
  it.kind = UIDrawItem::Kind::Image;
  it.object = gameObject();
  it.graphic = this;
  ctx.Place(it, ctx.rect);
  it.color = c;
  it.sprite = sprite_.get();
  it.imageType = type;
  it.fillMethod = fillMethod;
  it.fillOrigin = fillOrigin;
  // The stored fill amount counts only for Filled images; other types are drawn whole.
  it.fillAmount = type == ImageType::Filled ? fillAmount_ : 1.0f;
  it.fillClockwise = fillClockwise;
  it.preserveAspect = preserveAspect;
}

// ---- UTF-8 ----

uint32_t Utf8Next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) {  // malformed or cut: one byte, U+FFFD
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      // Skips only the lead byte, so a valid character right after a broken sequence is still
      // decoded.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += 1 + extra;
  return cp;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    Utf8Next(s, i);
    ++n;
  }
  return n;
}

// A count past the end gives s.size().
size_t Utf8ByteOffset(std::string_view s, size_t cps) {
  size_t i = 0;
  for (size_t k = 0; k < cps && i < s.size(); ++k) Utf8Next(s, i);
  return i;
}

// ---- metrics and layout ----

namespace {
// A single lower bound, so emoji count as wide too.
bool IsWide(uint32_t cp) { return cp >= 0x2E80; }  // CJK and full-width forms

// At size 20 a space is 6 wide, a Latin letter 11 and a wide character 20.
float DefaultAdvance(uint32_t cp, float size) {
  if (cp == ' ') return size * 0.3f;
  if (IsWide(cp)) return size;
  return size * 0.55f;
}

TextMetrics::AdvanceFn g_advance = &DefaultAdvance;
}  // namespace

// Null restores the built-in approximation.
void TextMetrics::SetProvider(AdvanceFn fn) { g_advance = fn ? fn : &DefaultAdvance; }
float TextMetrics::Advance(uint32_t cp, float size) { return g_advance(cp, size); }

float TextMetrics::Measure(std::string_view s, float size) {
  float w = 0, best = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = Utf8Next(s, i);
    if (cp == '\n') {
      best = std::max(best, w);
      w = 0;
      continue;
    }
    w += Advance(cp, size);
  }
  return std::max(best, w);
}

// Greedy breaking that remembers the last place the line could end. With default advances at size
// 20 and width 40, "ab cd" reaches 39 after "c"; "d" would make 50, so "ab" is emitted with width
// 22 and scanning resumes at "c".
void TextMetrics::Layout(const std::string& text, float size, float width, bool wrap, std::vector<TextLine>& out) {
  out.clear();
  std::string_view s = text;
  size_t lineStart = 0, i = 0;
  float w = 0;
  size_t breakAt = std::string::npos;  // byte where the line may end
  float widthAtBreak = 0;
  size_t resumeAt = 0;
  auto emit = [&](size_t end, float lw) { out.push_back({uint32_t(lineStart), uint32_t(end - lineStart), lw}); };
  while (i < s.size()) {
    size_t at = i;
    uint32_t cp = Utf8Next(s, i);
    if (cp == '\n') {
      emit(at, w);
      lineStart = i;
      w = 0;
      breakAt = std::string::npos;
      continue;
    }
    float adv = Advance(cp, size);
    // The check on lineStart puts at least one character on each wrapped line, so a very narrow
    // width cannot loop forever. A width of zero or less turns wrapping off.
    if (wrap && width > 0 && w + adv > width && at > lineStart) {
      if (cp == ' ') {  // the space itself is the break
        emit(at, w);
        lineStart = i;
        w = 0;
        breakAt = std::string::npos;
        continue;
      }
      if (IsWide(cp)) {  // a CJK character may start the next line itself
        emit(at, w);
        lineStart = at;
        // Goes back so the character is measured again on the new line.
        i = at;
      } else if (breakAt != std::string::npos) {
        emit(breakAt, widthAtBreak);
        lineStart = resumeAt;
        i = resumeAt;
      } else {
        // A word too long for the line and without a break is split at this character.
        emit(at, w);
        lineStart = at;
        i = at;
      }
      w = 0;
      breakAt = std::string::npos;
      continue;
    }
    if (cp == ' ') {
      breakAt = at;
      widthAtBreak = w;
      resumeAt = i;
    } else if (IsWide(cp) && at > lineStart) {
      // The break lies before the wide character and drops nothing, unlike a space, which is left
      // out of both lines.
      breakAt = at;
      widthAtBreak = w;
      resumeAt = at;
    }
    w += adv;
  }
  // Runs even for empty text or after a final "\n", so there is always at least one line.
  emit(s.size(), w);
}

// ---- Text ----

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}
void Text::setFontSize(float s) {
  fontSize_ = s;
  dirty_ = true;
}
// Alignment does not affect line breaks, so no relayout is needed.
void Text::setAlignment(TextAnchor a) { alignment_ = a; }
void Text::setWrap(bool w) {
  wrap_ = w;
  dirty_ = true;
}

float Text::preferredWidth() const { return TextMetrics::Measure(text_, fontSize_); }

// Counts explicit line breaks only, ignoring wrapping and best fit: "a\nb" at size 28 with spacing
// 1 gives 2 x 33.6 = 67.2.
float Text::preferredHeight() const {
  size_t n = 1 + std::count(text_.begin(), text_.end(), '\n');
  return n * TextMetrics::LineHeight(fontSize_) * lineSpacing;
}

Vector2 Text::CurrentSize() const {
  auto* rt = rectTransform();
  return rt ? rt->size() : Vector2{0, 0};
}

void Text::Relayout(Vector2 sz) {
  if (!dirty_ && sz == laidOutFor_ && laidOutBestFit_ == resizeTextForBestFit) return;
  dirty_ = false;
  laidOutFor_ = sz;
  laidOutBestFit_ = resizeTextForBestFit;
  applied_ = fontSize_;
  TextMetrics::Layout(text_, applied_, sz.x, wrap_, lines_);
  if (!resizeTextForBestFit) return;
  // Largest whole size that fits, searched by halving.
  int lo = static_cast<int>(resizeTextMinSize), hi = static_cast<int>(resizeTextMaxSize), best = lo;
  auto fits = [&](int size) {
    TextMetrics::Layout(text_, float(size), sz.x, wrap_, lines_);
    float h = lines_.size() * TextMetrics::LineHeight(float(size)) * lineSpacing;
    if (h > sz.y) return false;
    // Lines can still be too wide when wrapping is off or one glyph exceeds the width; the margin
    // absorbs float rounding.
    for (auto& l : lines_)
      if (l.width > sz.x + 0.01f) return false;
    return true;
  };
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  applied_ = float(best);
  // lines_ holds the last size tried, which may be one that failed, so the chosen size is laid out
  // again.
  TextMetrics::Layout(text_, applied_, sz.x, wrap_, lines_);
}

float Text::appliedFontSize() {
  Relayout(CurrentSize());
  return applied_;
}

const std::vector<TextLine>& Text::lines() {
  Relayout(CurrentSize());
  return lines_;
}

void Text::AppendUIDraw(const UIDrawContext& ctx) {
  if (text_.empty()) return;
  Color c = DrawColor(ctx.alpha);
  // Must precede the reads of lines_ and applied_ below.
  Relayout({ctx.rect.width, ctx.rect.height});
  UIDrawItem& it = ctx.items->emplace_back();
  it.kind = UIDrawItem::Kind::Text;
  it.object = gameObject();
  it.graphic = this;
  ctx.Place(it, ctx.rect);
  it.color = c;
  // The item borrows the string and its lines; line offsets are bytes into this very text, so the
  // two must match when drawn.
  it.text = &text_;
  it.lines = &lines_;
  it.fontSize = applied_;
  it.lineHeight = TextMetrics::LineHeight(applied_) * lineSpacing;
  it.layoutSize = {ctx.rect.width, ctx.rect.height};
  it.alignment = alignment_;
}

}  // namespace tt
