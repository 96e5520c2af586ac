#pragma once
// Drawable UI components (Image, Text) and the draw list a renderer reads.
//
// Each frame the UI system walks every canvas in draw order (canvases by sorting
// order, then nodes depth-first in sibling order) and appends one UIDrawItem per
// visible graphic (fully transparent ones included, since they still take hits;
// the renderer skips items with alpha 0 and filled images with fill 0). A renderer draws the list front to back as given; hit testing
// walks the same list backwards, so what is drawn on top is hit first.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"

namespace tt {

class Camera;
class Canvas;
class RectTransform;
class Graphic;

enum class ImageType : uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
// 2 top, 3 left (Radial90 counts corners: 0 bottom-left, 1 top-left, 2 top-right,
// 3 bottom-right).
enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

struct TextLine {
  uint32_t begin = 0, length = 0;  // bytes into the text
  float width = 0;
};

struct UIDrawItem {
  enum class Kind : uint8_t { Image, Text, Custom };
  Kind kind = Kind::Image;
  const GameObject* object = nullptr;
  const Graphic* graphic = nullptr;  // null for Custom items
  Vector3 world[4];    // corners in world space: bottom-left, top-left, top-right, bottom-right
  Vector2 screen[4];   // the same corners in design pixels
  Rect screenBounds;
  Color color;         // graphic colour x button tint, alpha x canvas groups
  bool clipped = false;
  Rect clip;           // screen rectangle (design pixels) when clipped
  bool worldSpace = false;          // a world-space canvas: draw `world` with `camera`
  const Camera* camera = nullptr;   // the canvas camera (null: overlay)
  int canvasSortingOrder = 0;
  // Image
  const Sprite* sprite = nullptr;   // null draws a plain quad in `color`
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Text (valid until the next UI rebuild)
  const std::string* text = nullptr;
  const std::vector<TextLine>* lines = nullptr;
  float fontSize = 0;   // after best fit
  float lineHeight = 0;
  Vector2 layoutSize;   // the local rectangle the lines were laid out in
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Custom (particles, trails on UI objects): free for the drawer that made it.
  int customKind = 0;
  const void* customData = nullptr;
};

// Where a graphic goes: passed to every drawable in draw order.
struct UIDrawContext {
  std::vector<UIDrawItem>* items = nullptr;
  Matrix4 localToWorld;  // of the node
  Rect rect;             // the node's own rectangle (local space)
  float alpha = 1;       // product of the canvas groups above
  bool clipped = false;
  Rect clip;
  const Canvas* canvas = nullptr;
  const Camera* camera = nullptr;
  bool worldSpace = false;
  // Canvas-local to screen, for screen-space canvases.
  Matrix4 worldToCanvas;
  bool screenFromCanvas = false;
  Vector2 ToScreen(Vector3 world) const;
  // Fills corners, bounds, clip and canvas fields of `item` for the local rectangle `r`.
  void Place(UIDrawItem& item, const Rect& r) const;
};

// Anything that adds draw items to the UI in its node's place: graphics, and the
// hook for particle systems, trails or animated effects sitting on UI objects.
class IUIDrawable {
 public:
  virtual ~IUIDrawable() = default;
  virtual void AppendUIDraw(const UIDrawContext& ctx) = 0;
};

class Graphic : public Component, public IUIDrawable {
 public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  void setAlpha(float a) { color_.a = a; }
  bool raycastTarget = true;
  // Multiplied into the colour by buttons (pressed, disabled tints).
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  RectTransform* rectTransform() const;

 protected:
  Color DrawColor(float groupAlpha) const;
  Color color_ = Color::white();
  Color tint_ = Color::white();
};

class Image : public Graphic {
 public:
  const Sprite* sprite() const { return sprite_.get(); }
  const std::string& spriteName() const;  // "" without a sprite
  void setSprite(std::shared_ptr<const Sprite> s) { sprite_ = std::move(s); }
  // Looks the sprite up in the registered atlases ("Atlas/name" or a bare name).
  // Keeps the present sprite and returns false when it is not found.
  bool SetSpriteByName(const std::string& ref);
  // Sizes the rectangle to the sprite's native size.
  void SetNativeSize();

  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }

  void AppendUIDraw(const UIDrawContext& ctx) override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  float fillAmount_ = 1;
};

// Glyph advances for layout. Headless runs use a fixed approximation; the renderer
// installs its font's real metrics.
class TextMetrics {
 public:
  using AdvanceFn = float (*)(uint32_t codepoint, float fontSize);
  static void SetProvider(AdvanceFn fn);
  static float Advance(uint32_t codepoint, float fontSize);
  static float LineHeight(float fontSize) { return fontSize * 1.2f; }
  static float Measure(std::string_view utf8, float fontSize);
  // Breaks `text` into lines no wider than `width` (when `wrap`) at spaces, or between
  // any two CJK characters; explicit "\n" always breaks. `out` is reused.
  static void Layout(const std::string& text, float fontSize, float width, bool wrap, std::vector<TextLine>& out);
};

// UTF-8 helpers: the code point starting at byte `i` (advances `i`), and counts.
uint32_t Utf8Next(std::string_view s, size_t& i);
size_t Utf8Length(std::string_view s);
size_t Utf8ByteOffset(std::string_view s, size_t codepoints);

class Text : public Graphic {
 public:
  // Room for a few lines: a text's first layout, often mid-game, allocates nothing.
  Text() { lines_.reserve(4); }
  const std::string& text() const { return text_; }
  void setText(std::string t);
  float fontSize() const { return fontSize_; }
  void setFontSize(float s);
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a);
  bool wrap() const { return wrap_; }
  void setWrap(bool w);
  // Best fit: the largest size in [minSize, maxSize] whose lines fit the rectangle.
  bool resizeTextForBestFit = false;
  float resizeTextMinSize = 10;
  float resizeTextMaxSize = 40;
  float lineSpacing = 1;
  std::string font;  // font name for the renderer; "" = default

  float preferredWidth() const;
  float preferredHeight() const;
  // The size and lines as laid out for the present rectangle.
  float appliedFontSize();
  const std::vector<TextLine>& lines();

  void AppendUIDraw(const UIDrawContext& ctx) override;

 private:
  void Relayout(Vector2 size);
  Vector2 CurrentSize() const;
  std::string text_;
  float fontSize_ = 28;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  std::vector<TextLine> lines_;
  float applied_ = 0;
  bool dirty_ = true;
  Vector2 laidOutFor_{-1, -1};
  bool laidOutBestFit_ = false;
};

}  // namespace tt
