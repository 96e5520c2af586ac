/*
 * Parses SVG text with librsvg and either reports its natural size or draws it through Cairo and
 * converts the result to straight RGBA. Each call opens its own handle, so nothing is kept between
 * SvgSize and RasteriseSvg, and the size found by one must be passed to the other by the caller.
 * Faults come back as false with a message in `error`.
 */
#include "tools/atlas/Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace atlas {

namespace {

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Returns an empty handle when parsing fails. The GError belongs to this function, so its message
// is copied before it is freed.
Handle Open(const std::string& svg, std::string& error) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    error = err ? err->message : "not an SVG document";
    if (err) g_error_free(err);
  }
  return Handle(h);
}

}  // namespace

bool SvgSize(const std::string& svg, int& width, int& height, std::string& error) {
  Handle h = Open(svg, error);
  if (!h) return false;
  double w = 0, hgt = 0;
  // Sizes given in percent have no pixel value and fail here, which leads on to the view box.
  if (rsvg_handle_get_intrinsic_size_in_pixels(h.get(), &w, &hgt) && w > 0 && hgt > 0) {
    width = int(std::lround(w));
    height = int(std::lround(hgt));
    return true;
  }
  gboolean hasW, hasH, hasBox;
  RsvgLength lw, lh;
  RsvgRectangle box;
  rsvg_handle_get_intrinsic_dimensions(h.get(), &hasW, &lw, &hasH, &lh, &hasBox, &box);
  if (hasBox && box.width > 0 && box.height > 0) {
    width = int(std::lround(box.width));
    height = int(std::lround(box.height));
    return true;
  }
  error = "the SVG states no size";
  return false;
}

bool RasteriseSvg(const std::string& svg, int width, int height, Image& out, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "bad size";
    return false;
  }
  Handle h = Open(svg, error);
  if (!h) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(width), double(height)};
  GError* err = nullptr;
  // The view box is fitted into the box as SVG does (centred, aspect kept).
  rsvg_handle_set_dpi(h.get(), 96);
  // The resolution has to be set before this call, since librsvg uses it to turn units such as mm
  // into pixels.
  const bool ok = rsvg_handle_render_document(h.get(), cr, &viewport, &err);
  cairo_destroy(cr);
  if (!ok) {
    error = err ? err->message : "librsvg could not render the document";
    if (err) g_error_free(err);
    cairo_surface_destroy(surface);
    return false;
  }
  // Pending drawing must reach the buffer before its bytes are read directly.
  cairo_surface_flush(surface);
  // Cairo keeps premultiplied ARGB in native-endian 32-bit words.
  out = Image(width, height);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  // Rows are stepped by the stride, not by width * 4, because Cairo may pad them.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint8_t* o = out.At(x, y);
      // Divides the alpha back out, rounded: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
      // = 128. Alpha 0 gives 0 and avoids the division.
      auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
      o[0] = un((p >> 16) & 0xFF);
      o[1] = un((p >> 8) & 0xFF);
      o[2] = un(p & 0xFF);
      o[3] = uint8_t(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace atlas
