// Plays a level in a real window (Xvfb or SDL's off-screen window) and checks the
// screenshot is a real frame, not a blank or uniform picture, with drawn icons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {
struct Rgb {
  int r, g, b;
};

// How a square of the picture (centre cx, cy, half side h, in pixels) is made up:
// the share of its most common colour and how many colours cover at least 1 % of
// it (4 bits a channel). A flat tile or disc standing in for an icon is mostly one
// colour; a drawn icon mixes outline, shading and highlights.
struct BoxLook {
  double dominant = 0;
  int colours = 0;
};
BoxLook LookOf(const tt::Texture& tex, int cx, int cy, int h) {
  std::map<int, int> counts;
  int total = 0;
  for (int y = cy - h; y < cy + h; ++y)
    for (int x = cx - h; x < cx + h; ++x) {
      // Texture rows run bottom-up; the coordinates count from the top.
      const uint8_t* p = &tex.pixels()[(static_cast<size_t>(tex.height() - 1 - y) * tex.width() + x) * 4];
      ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
      ++total;
    }
  BoxLook look;
  for (const auto& [c, n] : counts) {
    look.dominant = std::max(look.dominant, double(n) / total);
    look.colours += n * 100 >= total;
  }
  return look;
}

std::string Shell(const std::string& cmd, int& code) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}
// The 30-degree hue sector of a saturated colour; -1 for a dull one.
int HueSector(int r, int g, int b, int minMax, int minSpread) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx <= minMax || mx - mn <= minSpread) return -1;
  float hue;
  if (mx == r) hue = std::fmod(60.0f * (g - b) / (mx - mn) + 360.0f, 360.0f);
  else if (mx == g) hue = 60.0f * (b - r) / (mx - mn) + 120.0f;
  else hue = 60.0f * (r - g) / (mx - mn) + 240.0f;
  return static_cast<int>(hue / 30.0f);
}

// Runs the game with `args` to write a screenshot at `shot` and reads it back;
// null with `skip` set when no window can be opened here.
std::shared_ptr<tt::Texture> Shoot(const std::string& args, const fs::path& shot, std::string& failure, bool& skip) {
  int code = 0;
  std::string out = Shell("SDL_AUDIODRIVER=dummy " + std::string(TT_GAME_BINARY) + " " + args + " --quiet --screenshot " +
                              shot.string(),
                          code);
  skip = code != 0 && out.find("no window could be opened") != std::string::npos;
  if (code != 0) {
    failure = out;
    return nullptr;
  }
  std::ifstream in(shot, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto tex = tt::Texture::FromPng(bytes.str(), &failure);
  return tex;
}
}  // namespace

TEST(Screenshot, AMidLevelFrameShowsTheBoardBallsAndHud) {
  if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && std::string(v) == "dummy") GTEST_SKIP() << "no video in this run";
  fs::path dir = fs::temp_directory_path() / ("tt-shot-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string failure;
  bool skip = false;
  auto tex = Shoot("--level 2 --bot --seed 1 --frame-ms 25 --after-ms 8000 --data-dir " + dir.string(), dir / "shot.png", failure, skip);
  if (skip) GTEST_SKIP() << failure;
  ASSERT_TRUE(tex) << failure;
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
      if (const int sector = HueSector(c.r, c.g, c.b, 120, 90); sector >= 0) hues.insert(sector);
    }
  EXPECT_GT(coarse.size(), 60u);
  EXPECT_GE(hues.size(), 3u) << "expected several distinct saturated colours (balls, crates, trim)";

  // The side walls are light against the dark inner panel.
  auto luminance = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
  // The panel is sampled above the heap and below the drop row, clear of banners.
  auto patch = [&](int cx, int cy) {
    double sum = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) sum += luminance(at(x, y));
    return sum / 81;
  };
  double wall = patch(w * 11 / 100, h / 2), panel = patch(w * 3 / 10, h * 38 / 100);
  EXPECT_GT(wall, panel + 60) << "wall " << wall << " panel " << panel;

  // The HUD band at the top differs from the board in the middle.
  int differing = 0;
  for (int x = 0; x < w; x += 4) {
    Rgb top = at(x, h * 5 / 100), mid = at(x, h / 2);
    differing += std::abs(top.r - mid.r) + std::abs(top.g - mid.g) + std::abs(top.b - mid.b) > 40;
  }
  EXPECT_GT(differing, (w / 4) / 3);

  // Where icons stand (the target slot, a locked prop slot, the settings button,
  // the energy sphere), the picture shows drawn art, not a flat stand-in.
  struct IconBox {
    const char* what;
    int cx, cy, half;
  };
  for (const IconBox& b : {IconBox{"target icon", 327, 75, 26}, IconBox{"locked prop slot", 69, 893, 30},
                           IconBox{"settings button", 47, 180, 24}, IconBox{"energy sphere", 460, 893, 40}}) {
    const BoxLook look = LookOf(*tex, b.cx, b.cy, b.half);
    EXPECT_LT(look.dominant, 0.7) << b.what;
    EXPECT_GE(look.colours, 8) << b.what;
  }
  fs::remove_all(dir);
}

TEST(Screenshot, TheTownShowsTheBuildingsWinsPlaced) {
  if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && std::string(v) == "dummy") GTEST_SKIP() << "no video in this run";
  fs::path dir = fs::temp_directory_path() / ("tt-town-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int code = 0;
  // Four won levels headless place four buildings; a window then opens on that town.
  std::string out = Shell("SDL_AUDIODRIVER=dummy " + std::string(TT_GAME_BINARY) + " --headless --bot --levels 4 --seed 3 --quiet --data-dir " +
                              dir.string(),
                          code);
  ASSERT_EQ(code, 0) << out;
  std::string failure;
  bool skip = false;
  auto tex = Shoot("--after-ms 3000 --data-dir " + dir.string(), dir / "town.png", failure, skip);
  if (skip) GTEST_SKIP() << failure;
  ASSERT_TRUE(tex) << failure;
  const int w = tex->width(), h = tex->height();
  // Below the chest bar and above the play button: the town itself. Grass alone
  // is one green; buildings bring roofs, walls, awnings, roads and their shading.
  std::set<int> hues;
  int notGrass = 0, total = 0;
  const uint8_t* grass = &tex->pixels()[(static_cast<size_t>(h - 1 - h * 62 / 100) * w + 10) * 4];
  for (int y = h * 32 / 100; y < h * 68 / 100; y += 2)
    for (int x = 0; x < w; x += 2) {
      const uint8_t* p = &tex->pixels()[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
      const int r = p[0], g = p[1], b = p[2];
      ++total;
      notGrass += std::abs(r - grass[0]) + std::abs(g - grass[1]) + std::abs(b - grass[2]) > 60;
      if (const int sector = HueSector(r, g, b, 100, 80); sector >= 0) hues.insert(sector);
    }
  EXPECT_GT(notGrass * 100, total * 15) << "the town is more than grass";
  EXPECT_GE(hues.size(), 4u) << "roofs, walls and awnings of several colours";
  fs::remove_all(dir);
}
