/*
 * Draws the win rates into an RGBA buffer in memory and can save it as a PNG. DrawPlot sizes a
 * Canvas from the number of levels and paints back to front: grid, band, bars, target line, left
 * axis. Later paint covers earlier paint, so the order of these steps decides what stays visible.
 * WritePlot hands the finished pixels to WritePng.
 */
#include "tools/levels/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Render.h"

namespace tt::levels {

namespace {

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kPaper{250, 250, 246}, kGrid{222, 222, 214}, kAxis{90, 90, 90}, kGood{92, 170, 92}, kOff{235, 150, 40},
    kTrouble{210, 50, 50}, kPlain{150, 150, 150}, kTarget{40, 70, 170}, kBand{200, 200, 230};

// Digits of a 3x5 pixel font, one row of three bits per line, top first.
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

class Canvas {
 public:
  Canvas(int w, int h) : p_{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)} { Fill(0, 0, w, h, kPaper); }
  // Clips to the picture. Fill, Line and Number all paint through here, so they may be given
  // shapes that reach over the edge.
  void Dot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    uint8_t* px = &p_.rgba[(size_t(y) * size_t(p_.width) + size_t(x)) * 4];
    px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) Dot(x, y, c);
  }
  // A thick line between two points.
  void Line(double x0, double y0, double x1, double y1, Rgb c, int thick) {
    // One step per pixel of the longer axis leaves no gaps in the line. The + 1 also keeps n above
    // zero for the division below when both ends coincide.
    const int n = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
      Fill(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
    }
  }
  // A number, right-aligned at x when `right`, else centred.
  void Number(int value, int x, int y, bool right, Rgb c, int scale = 2) {
    const std::string s = std::to_string(value);
    // A digit is 3 columns plus 1 of gap, and the last gap is dropped: two digits at scale 2 take
    // 2 * 4 * 2 - 2 = 14 pixels.
    const int w = int(s.size()) * 4 * scale - scale;
    int left = right ? x - w : x - w / 2;
    for (char ch : s) {
      // Bit 14 is the top left pixel and bit 0 the bottom right. `value` must not be negative, as
      // a minus sign has no glyph.
      const uint16_t g = kDigits[ch - '0'];
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g & (1u << (14 - (row * 3 + col))))
            Fill(left + col * scale, y + row * scale, left + (col + 1) * scale, y + (row + 1) * scale, c);
      left += 4 * scale;
    }
  }
  Picture Take() { return std::move(p_); }

 private:
  Picture p_;
};

}  // namespace

Picture DrawPlot(const std::vector<PlotLevel>& levels, const Curve* curve) {
  const int n = std::max<int>(1, int(levels.size()));
  // Bars narrow as levels are added: 3 levels get 40 pixels each, 170 get 1200 / 170 = 7, and from
  // 300 on they stay at 4 and the picture widens.
  const int bar = std::clamp(1200 / n, 4, 40);
  const int left = 60, right = 20, top = 20, bottom = 40, plotH = 400;
  const int width = left + bar * n + right, height = top + plotH + bottom;
  Canvas c(width, height);
  // Rows count downwards, so a rate of 1 lies at row 20 and a rate of 0 at row 420.
  auto yOf = [&](double rate) { return top + plotH - rate * plotH; };
  for (int p = 0; p <= 100; p += 10) {
    const int y = int(std::lround(yOf(p / 100.0)));
    c.Fill(left, y, left + bar * n, y + 1, p % 50 == 0 ? kAxis : kGrid);
    if (p % 20 == 0) c.Number(p, left - 8, y - 5, true, kAxis);
  }
  if (curve) {  // the band the targets allow after the first levels: 30 % .. 95 %
    for (double rate : {0.30, 0.95}) {
      const int y = int(std::lround(yOf(rate)));
      for (int x = left; x < left + bar * n; x += 8) c.Fill(x, y, x + 4, y + 1, kBand);
    }
  }
  const int step = n > 100 ? 20 : n > 20 ? 10 : 1;
  for (int i = 0; i < int(levels.size()); ++i) {
    const PlotLevel& l = levels[size_t(i)];
    Rgb color = kPlain;
    if (l.trouble)
      color = kTrouble;
    else if (curve)
      color = std::abs(l.winRate - curve->Target(l.level)) <= curve->tolerance ? kGood : kOff;
    const int x0 = left + i * bar;
    // A lost-every-time level still shows a sliver.
    c.Fill(x0 + (bar > 4 ? 1 : 0), int(std::lround(yOf(l.winRate))), x0 + bar - (bar > 4 ? 1 : 0),
           int(std::lround(yOf(0))), color);
    // At rate 0 the fill above spans no rows, so two rows are painted just over the base line.
    if (l.winRate == 0) c.Fill(x0, int(yOf(0)) - 2, x0 + bar, int(yOf(0)), color);
    if (l.level % step == 0 || (step == 1)) c.Number(l.level, x0 + bar / 2, top + plotH + 10, false, kAxis);
  }
  if (curve)
    for (int i = 0; i + 1 < int(levels.size()); ++i) {
      // The target line runs from the middle of one bar to the middle of the next, so a single
      // level gets none.
      const double x0 = left + (i + 0.5) * bar, x1 = x0 + bar;
      c.Line(x0, yOf(curve->Target(levels[size_t(i)].level)), x1, yOf(curve->Target(levels[size_t(i) + 1].level)),
             kTarget, 3);
    }
  c.Fill(left - 1, top, left, top + plotH + 1, kAxis);
  return c.Take();
}

bool WritePlot(const std::string& path, const std::vector<PlotLevel>& levels, const Curve* curve, std::string& error) {
  const Picture p = DrawPlot(levels, curve);
  return WritePng(path, p.rgba.data(), p.width, p.height, &error);
}

}  // namespace tt::levels
