// The atlas builder without a display: SVG sources drawn, packed and listed so the
// game's sprite atlas reads them back to the right pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "tools/atlas/Build.h"
#include "tools/atlas/Pack.h"
#include "tools/atlas/Svg.h"

namespace atlas {
namespace {

namespace fs = std::filesystem;

std::string Box(const char* colour, int w = 40, int h = 20) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
         "' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'><rect width='" + std::to_string(w / 2) +
         "' height='" + std::to_string(h) + "' fill='" + colour + "'/></svg>";
}

TEST(Svg, DrawsTheDocumentAtTheAskedSizeAndRejectsJunk) {
  Image img;
  std::string error;
  ASSERT_TRUE(RasteriseSvg(Box("#FF0000"), 80, 40, img, error)) << error;
  ASSERT_EQ(img.width, 80);
  ASSERT_EQ(img.height, 40);
  EXPECT_EQ(img.At(10, 20)[0], 255);  // left half red, opaque
  EXPECT_EQ(img.At(10, 20)[3], 255);
  EXPECT_EQ(img.At(70, 20)[3], 0);  // right half empty
  int w = 0, h = 0;
  ASSERT_TRUE(SvgSize(Box("red", 48, 30), w, h, error));
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 30);
  EXPECT_FALSE(RasteriseSvg("<svg", 10, 10, img, error));
  EXPECT_FALSE(error.empty());
}

TEST(Placeholders, FillKnownKeysAndRefuseTheRest) {
  std::string out, error;
  ASSERT_TRUE(FillPlaceholders("<rect width='{{w}}' fill='{{top}}'/>", {{"w", "12"}, {"top", "#fff"}}, out, error));
  EXPECT_EQ(out, "<rect width='12' fill='#fff'/>");
  EXPECT_FALSE(FillPlaceholders("{{nope}}", {}, out, error));
  EXPECT_NE(error.find("nope"), std::string::npos);
  EXPECT_FALSE(FillPlaceholders("{{w", {{"w", "1"}}, out, error));
}

TEST(Pack, CellsNeverOverlapAndEdgesAreRepeated) {
  // A spread of sizes, from slivers to a wide bar.
  std::vector<Image> src;
  for (auto [w, h] : std::vector<std::pair<int, int>>{{300, 40}, {7, 90}, {64, 64}, {64, 64}, {1, 1}, {500, 120}, {33, 17}}) {
    Image img(w, h);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 1] = img.rgba[i + 3] = 255;
    src.push_back(img);
  }
  std::vector<const Image*> images;
  for (auto& i : src) images.push_back(&i);
  PackOptions o;
  std::vector<Placement> at;
  int pw = 0, ph = 0;
  ASSERT_TRUE(Pack(images, o, at, pw, ph));
  const int b = o.extrude + o.gap;
  for (size_t i = 0; i < src.size(); ++i) {
    EXPECT_GE(at[i].x - b, 0);
    EXPECT_GE(at[i].y - b, 0);
    EXPECT_LE(at[i].x + src[i].width + b, pw);
    EXPECT_LE(at[i].y + src[i].height + b, ph);
    for (size_t j = i + 1; j < src.size(); ++j) {
      bool apart = at[i].x + src[i].width + b <= at[j].x - b || at[j].x + src[j].width + b <= at[i].x - b ||
                   at[i].y + src[i].height + b <= at[j].y - b || at[j].y + src[j].height + b <= at[i].y - b;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  Image page = Compose(images, at, pw, ph, o);
  // The extruded ring repeats the sprite's edge; the gap beyond it stays empty.
  const Placement p = at[2];
  EXPECT_EQ(page.At(p.x - o.extrude, p.y)[1], 255);
  EXPECT_EQ(page.At(p.x - o.extrude - 1, p.y)[3], 0);

  PackOptions tiny = o;
  tiny.maxWidth = 256;
  EXPECT_FALSE(Pack(images, tiny, at, pw, ph));  // the 500-wide bar fits no page
}

TEST(Manifest, RejectsWhatCannotBeBuilt) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest(R"({"name":"A","sprites":[{"name":"b","svg":"b.svg","size":[4,2],"border":[1,1,1,1],
                               "vars":{"top":"#fff"}}]})",
                            m, error))
      << error;
  EXPECT_EQ(m.sprites[0].width, 4);
  EXPECT_EQ(m.sprites[0].vars.at("top"), "#fff");
  for (const char* bad : {R"({"sprites":[]})", R"({"name":"A"})", R"({"name":"A","sprites":[{"svg":"x.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"../x.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg"},{"name":"x","svg":"y.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg","size":[0,4]}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg","vars":{"a":1}}]})",
                          R"({"name":"A","sprites":[{"name":"x","flat":"#FFF"}]})"}) {
    error.clear();
    EXPECT_FALSE(ParseManifest(bad, m, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::vector<ItemArt> items;
  ASSERT_TRUE(ReadItemArt("id|Type|AssetPath|SpritePath\n16002|2|Obstacles/WoodenCase|aim_woodencase\n13004|3|Props/MarkerPoint|\n",
                          items, error));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].model, "Assets/AAAssets/Prefabs/Obstacles/WoodenCase.prefab");
  EXPECT_FALSE(ReadItemArt("id|Type\n1|2\n", items, error));
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tt_atlas_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "art/svg");
    fs::create_directories(dir / "assets/Atlas");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(dir / p, std::ios::binary) << text; }
  std::string Read(const fs::path& p) {
    std::ifstream in(dir / p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(BuildTest, TheGameReadsBackEachSpriteFromThePage) {
  // One source for two sprites of different colours and sizes.
  Write("art/svg/half.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='{{w}}' height='{{h}}' viewBox='0 0 {{w}} {{h}}'>"
        "<rect width='{{w}}' height='{{h}}' fill='{{fill}}'/></svg>");
  Write("art/svg/blue.txt", "#0000FF");
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest(R"({"name":"Test","sprites":[
      {"name":"red","svg":"svg/half.svg","size":[30,20],"vars":{"fill":"#FF0000"}},
      {"name":"blue","svg":"svg/half.svg","size":[50,10],"border":[4,4,4,4],"vars":{"fill":"@svg/blue.txt"}},
      {"name":"veil","flat":"#FFFFFF8C","size":[1080,1920]}]})",
                            m, error));
  BuildResult r;
  ASSERT_TRUE(BuildAtlas(m, {}, dir / "art", dir / "assets", nullptr, r, error)) << error;
  EXPECT_EQ(r.svgSprites, 2);

  auto atlasFile = tt::SpriteAtlas::FromText(Read("assets/Atlas/Test.spriteatlas"), error);
  ASSERT_TRUE(atlasFile) << error;
  auto page = tt::Texture::FromPng(Read("assets/Atlas/Test.png"), &error);
  ASSERT_TRUE(page) << error;
  for (auto [name, channel] : {std::pair{"red", 0}, {"blue", 2}}) {
    auto s = atlasFile->GetSprite(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->file, "Atlas/Test.png");
    EXPECT_EQ(s->size.x, s->rect.width);
    // Texture rows run bottom-up; the rectangle counts from the top.
    int x = int(s->rect.x + s->rect.width / 2), y = page->height() - 1 - int(s->rect.y + s->rect.height / 2);
    const uint8_t* px = &page->pixels()[(size_t(y) * page->width() + x) * 4];
    EXPECT_EQ(px[channel], 255) << name;
    EXPECT_EQ(px[3], 255) << name;
  }
  EXPECT_EQ(atlasFile->GetSprite("blue")->border.x, 4);
  // A flat sprite is a colour the game draws without a picture.
  auto veil = atlasFile->GetSprite("veil");
  ASSERT_TRUE(veil);
  EXPECT_TRUE(veil->file.empty());
  EXPECT_NEAR(veil->color.a, 0x8C / 255.0f, 1e-3f);

  // Textures for materials: one PNG each, no page.
  Manifest textures;
  ASSERT_TRUE(ParseManifest(R"({"name":"Tex","textureDir":"Materials/Tex","sprites":[
      {"name":"plate","svg":"svg/half.svg","size":[8,4],"vars":{"fill":"#00FF00"}}]})",
                            textures, error));
  ASSERT_TRUE(BuildAtlas(textures, {}, dir / "art", dir / "assets", nullptr, r, error)) << error;
  auto plate = tt::Texture::FromPng(Read("assets/Materials/Tex/plate.png"), &error);
  ASSERT_TRUE(plate) << error;
  EXPECT_EQ(plate->width(), 8);
  EXPECT_FALSE(fs::exists(dir / "assets/Atlas/Tex.png"));

  // A sprite only a model can draw fails without a display instead of vanishing.
  Manifest baked;
  ASSERT_TRUE(ParseManifest(R"({"name":"Baked","bakeItems":true,"sprites":[]})", baked, error));
  EXPECT_FALSE(BuildAtlas(baked, {{"aim_x", "Assets/AAAssets/Prefabs/X.prefab"}}, dir / "art", dir / "assets", nullptr, r,
                          error));
}

}  // namespace
}  // namespace atlas
