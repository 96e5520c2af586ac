// Plays a level in a real window (Xvfb or SDL's off-screen window) and checks the
// screenshot is a real frame, not a blank or uniform picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {
struct Rgb {
  int r, g, b;
};

std::string Shell(const std::string& cmd, int& code) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}
}  // namespace

TEST(Screenshot, AMidLevelFrameShowsTheBoardBallsAndHud) {
  if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && std::string(v) == "dummy") GTEST_SKIP() << "no video in this run";
  fs::path dir = fs::temp_directory_path() / ("tt-shot-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path shot = dir / "shot.png";
  int code = 0;
  std::string out = Shell("SDL_AUDIODRIVER=dummy " + std::string(TT_GAME_BINARY) + " --level 2 --bot --seed 1 --quiet --screenshot " +
                              shot.string() + " --after-ms 8000 --data-dir " + dir.string(),
                          code);
  if (code != 0 && out.find("no window could be opened") != std::string::npos) GTEST_SKIP() << out;
  ASSERT_EQ(code, 0) << out;

  std::ifstream in(shot, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  auto tex = tt::Texture::FromPng(bytes.str(), &error);
  ASSERT_TRUE(tex) << error;
  const int w = tex->width(), h = tex->height();
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  auto at = [&](int x, int y) {
    const uint8_t* p = &tex->pixels()[(static_cast<size_t>(y) * w + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };

  // Many colours, not a uniform picture.
  std::set<int> coarse;
  // Saturated hues of the balls (and the board's trim): count hue sectors.
  std::set<int> hues;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      Rgb c = at(x, y);
      coarse.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
      int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
      if (mx > 120 && mx - mn > 90) {
        float hue;
        if (mx == c.r) hue = std::fmod(60.0f * (c.g - c.b) / (mx - mn) + 360.0f, 360.0f);
        else if (mx == c.g) hue = 60.0f * (c.b - c.r) / (mx - mn) + 120.0f;
        else hue = 60.0f * (c.r - c.g) / (mx - mn) + 240.0f;
        hues.insert(static_cast<int>(hue / 30.0f));
      }
    }
  EXPECT_GT(coarse.size(), 60u);
  EXPECT_GE(hues.size(), 3u) << "expected several distinct saturated colours (balls, crates, trim)";

  // The side walls are light against the dark inner panel.
  auto luminance = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  double wall = luminance(at(w * 11 / 100, h / 2)), panel = luminance(at(w / 2, h / 2));
  EXPECT_GT(wall, panel + 60) << "wall " << wall << " panel " << panel;

  // The HUD band at the top differs from the board in the middle.
  int differing = 0;
  for (int x = 0; x < w; x += 4) {
    Rgb top = at(x, h * 5 / 100), mid = at(x, h / 2);
    differing += std::abs(top.r - mid.r) + std::abs(top.g - mid.g) + std::abs(top.b - mid.b) > 40;
  }
  EXPECT_GT(differing, (w / 4) / 3);
  fs::remove_all(dir);
}
