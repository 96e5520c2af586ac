// The atlas builder: SVG sources drawn, packed and listed so the game's sprite
// atlas reads them back to the right pixels; models baked by the game's renderer
// (those tests skip without a display).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/link/Link.h"
#include "testkit/TestKit.h"
#include "tools/atlas/Build.h"
#include "tools/atlas/Pack.h"
#include "tools/atlas/Svg.h"

namespace atlas {
namespace {

namespace fs = std::filesystem;

// Fills the left half and leaves the right half empty, so one picture can check both colour and
// transparency. The half is w / 2 in whole numbers; even widths split exactly.
std::string Box(const char* colour, int w = 40, int h = 20) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
         "' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'><rect width='" + std::to_string(w / 2) +
         "' height='" + std::to_string(h) + "' fill='" + colour + "'/></svg>";
}

// Drawing the 40 x 20 document at 80 x 40 puts the colour edge at x = 40. The probes at 10 and 70
// lie far from it, so smoothing along the edge cannot affect them.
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
  // Markup that breaks off must fail with a message rather than give an empty picture.
  EXPECT_FALSE(RasteriseSvg("<svg", 10, 10, img, error));
  EXPECT_FALSE(error.empty());
}

// Covers the three outcomes: every key known, a key without a value, and an opening without a
// close.
TEST(Placeholders, FillKnownKeysAndRefuseTheRest) {
  std::string out, error;
  ASSERT_TRUE(FillPlaceholders("<rect width='{{w}}' fill='{{top}}'/>", {{"w", "12"}, {"top", "#fff"}}, out, error));
  EXPECT_EQ(out, "<rect width='12' fill='#fff'/>");
  EXPECT_FALSE(FillPlaceholders("{{nope}}", {}, out, error));
  // The message has to name the key, or the faulty placeholder could not be found in a long
  // source.
  EXPECT_NE(error.find("nope"), std::string::npos);
  EXPECT_FALSE(FillPlaceholders("{{w", {{"w", "1"}}, out, error));
}

// Checks the layout first, cell by cell and pair by pair, then the pixels around one sprite, and
// last a page limit that is too narrow.
TEST(Pack, CellsNeverOverlapAndEdgesAreRepeated) {
  // A spread of sizes, from slivers to a wide bar.
  std::vector<Image> src;
  for (auto [w, h] : std::vector<std::pair<int, int>>{{300, 40}, {7, 90}, {64, 64}, {64, 64}, {1, 1}, {500, 120}, {33, 17}}) {
    Image img(w, h);
    // Green and alpha are full and the rest stays 0, so channel 1 shows a sprite's colour and
    // channel 3 shows whether a page pixel was drawn at all.
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 1] = img.rgba[i + 3] = 255;
    src.push_back(img);
  }
  std::vector<const Image*> images;
  for (auto& i : src) images.push_back(&i);
  PackOptions o;
  std::vector<Placement> at;
  int pw = 0, ph = 0;
  ASSERT_TRUE(Pack(images, o, at, pw, ph));
  // With the defaults b is 5. Adding it on each side turns a sprite into its whole cell, so the
  // tests below also cover the extruded ring and the gap.
  const int b = o.extrude + o.gap;
  for (size_t i = 0; i < src.size(); ++i) {
    EXPECT_GE(at[i].x - b, 0);
    EXPECT_GE(at[i].y - b, 0);
    EXPECT_LE(at[i].x + src[i].width + b, pw);
    EXPECT_LE(at[i].y + src[i].height + b, ph);
    for (size_t j = i + 1; j < src.size(); ++j) {
      // Two cells are apart when one ends at or before the start of the other on either axis;
      // cells that touch pass.
      bool apart = at[i].x + src[i].width + b <= at[j].x - b || at[j].x + src[j].width + b <= at[i].x - b ||
                   at[i].y + src[i].height + b <= at[j].y - b || at[j].y + src[j].height + b <= at[i].y - b;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  Image page = Compose(images, at, pw, ph, o);
  // The extruded ring repeats the sprite's edge; the gap beyond it stays empty.
  const Placement p = at[2];
  // Placements follow the input order, so index 2 is the first 64 x 64 image although packing
  // sorted by height. Its left edge is repeated out to p.x - 3; p.x - 4 already lies in the gap.
  EXPECT_EQ(page.At(p.x - o.extrude, p.y)[1], 255);
  EXPECT_EQ(page.At(p.x - o.extrude - 1, p.y)[3], 0);

  PackOptions tiny = o;
  // The bar's cell is 500 + 2 * 5 = 510 wide, more than each width tried: 64, 128 and 256.
  tiny.maxWidth = 256;
  EXPECT_FALSE(Pack(images, tiny, at, pw, ph));  // the 500-wide bar fits no page
}

// Valid manifests come first, to pin down how values are stored and defaulted; then a list of bad
// ones; then the item table.
TEST(Manifest, RejectsWhatCannotBeBuilt) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest(R"({"name":"A","sprites":[{"name":"b","svg":"b.svg","size":[4,2],"border":[1,1,1,1],
                               "vars":{"top":"#fff"}}]})",
                            m, error))
      << error;
  EXPECT_EQ(m.sprites[0].width, 4);
  EXPECT_EQ(m.sprites[0].vars.at("top"), "#fff");
  // A sprite of any atlas may name its model; item styles cover model folders.
  ASSERT_TRUE(ParseManifest(R"({"name":"A","itemStyles":[{"models":"Builds/","size":[96,80],
                               "view":{"pitch":40,"pose":[-90,0,0]},"exclude":["Model/Road"]}],
                               "sprites":[{"name":"Hammer","model":"Props/Hammer","exclude":["Model/Swing"]}]})",
                            m, error))
      << error;
  EXPECT_EQ(m.sprites[0].model, "Assets/AAAssets/Prefabs/Props/Hammer.prefab");
  EXPECT_EQ(m.sprites[0].recipe.exclude, std::vector<std::string>{"Model/Swing"});
  ASSERT_EQ(m.itemStyles.size(), 1u);
  // The folder gets the same root as a model but no extension, so it can serve as a prefix.
  EXPECT_EQ(m.itemStyles[0].models, "Assets/AAAssets/Prefabs/Builds/");
  EXPECT_EQ(m.itemStyles[0].width, 96);
  EXPECT_EQ(m.itemStyles[0].recipe.view.pitch, 40);
  // The view gives no yaw, so the default must survive. It is compared with a fresh BakeView, so
  // changing the default does not break the test.
  EXPECT_EQ(m.itemStyles[0].recipe.view.yaw, BakeView{}.yaw);
  EXPECT_EQ(m.itemStyles[0].recipe.view.pose.x, -90);
  // In order: no name, no sprites, an unnamed sprite, a sprite with no source, a path that climbs
  // out, a repeated name, a zero size, a var that is not a string, a short flat colour, a model
  // path that climbs out, an exclude that is not an array, an empty exclude entry, a pose of two
  // angles, a style without a folder and a style with a zero size.
  for (const char* bad : {R"({"sprites":[]})", R"({"name":"A"})", R"({"name":"A","sprites":[{"svg":"x.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"../x.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg"},{"name":"x","svg":"y.svg"}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg","size":[0,4]}]})",
                          R"({"name":"A","sprites":[{"name":"x","svg":"x.svg","vars":{"a":1}}]})",
                          R"({"name":"A","sprites":[{"name":"x","flat":"#FFF"}]})",
                          R"({"name":"A","sprites":[{"name":"x","model":"../x"}]})",
                          R"({"name":"A","sprites":[{"name":"x","model":"X","exclude":"Model/Road"}]})",
                          R"({"name":"A","sprites":[{"name":"x","model":"X","exclude":[""]}]})",
                          R"({"name":"A","sprites":[{"name":"x","model":"X","view":{"pose":[1,2]}}]})",
                          R"({"name":"A","itemStyles":[{"size":[9,9]}],"sprites":[]})",
                          R"({"name":"A","itemStyles":[{"models":"Builds/","size":[0,9]}],"sprites":[]})"}) {
    // Emptied each time, so that a message from the previous manifest cannot pass for a new one.
    error.clear();
    EXPECT_FALSE(ParseManifest(bad, m, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::vector<ItemArt> items;
  // The second row ends in '|' and so has no SpritePath cell; it must be skipped, leaving one
  // item.
  ASSERT_TRUE(ReadItemArt("id|Type|AssetPath|SpritePath\n16002|2|Obstacles/WoodenCase|aim_woodencase\n13004|3|Props/MarkerPoint|\n",
                          items, error));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].model, "Assets/AAAssets/Prefabs/Obstacles/WoodenCase.prefab");
  // A table without the two path columns is an error, unlike a single row without them.
  EXPECT_FALSE(ReadItemArt("id|Type\n1|2\n", items, error));
}

// Yaw must turn the model about its own upright before pitch tips it, so the up vector depends on
// pitch alone. At pitch 30 it is (0, 0.866, -0.5) for every yaw, and the negative z points to the
// camera.
TEST(BakeView, UprightsStayUprightAndTheTopTipsTowardsTheCamera) {
  // The icon camera looks along +z from -z.
  for (auto [pitch, yaw] : std::vector<std::pair<float, float>>{{14, -24}, {40, -45}, {0, 0}, {30, 60}, {-10, 90}}) {
    BakeView v;
    v.pitch = pitch;
    v.yaw = yaw;
    const tt::Vector3 up = ModelRotation(v) * tt::Vector3::up();
    const float p = pitch * float(M_PI) / 180;
    EXPECT_NEAR(up.x, 0, 1e-5f) << pitch << " " << yaw;
    EXPECT_NEAR(up.y, std::cos(p), 1e-5f) << pitch << " " << yaw;
    EXPECT_NEAR(up.z, -std::sin(p), 1e-5f) << pitch << " " << yaw;
  }
  // A negative yaw turns the -x side towards the camera (the town camera's view).
  BakeView town;
  town.pitch = 0;
  town.yaw = -45;
  // At yaw -45 the -x axis ends at z = -sin(45), about -0.707, just past the bound. A yaw of the
  // opposite sense would give +0.707 and fail.
  EXPECT_LT((ModelRotation(town) * tt::Vector3{-1, 0, 0}).z, -0.7f);
  // The pose comes first: a model whose nose is +z, stood up as the game does.
  BakeView rocket;
  rocket.pitch = rocket.yaw = 0;
  rocket.pose = {-90, 0, 0};
  // With pitch and yaw at zero only the pose acts: -90 degrees about x carries (0, 0, 1) to (0, 1,
  // 0).
  EXPECT_NEAR((ModelRotation(rocket) * tt::Vector3::forward()).y, 1, 1e-5f);
}

// Gives each test a scratch tree with an art and an asset folder; Write and Read take paths
// relative to its root.
class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart. The folder is cleared first
    // in case an earlier process with the same id left files there.
    dir = fs::temp_directory_path() / ("tt_atlas_" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Write does not create folders, so the one for the sources must exist before a test starts.
    fs::create_directories(dir / "art/svg");
    fs::create_directories(dir / "assets/Atlas");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(dir / p, std::ios::binary) << text; }
  std::string Read(const fs::path& p) {
    std::ifstream in(dir / p, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that is missing reads as an empty
    // string, which the parsers called on it then have to reject.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

// Makes the full round trip: the tool writes the files, and the engine's own atlas and texture
// classes load them, so a mismatch in format or in row order shows up as a wrong pixel.
TEST_F(BuildTest, TheGameReadsBackEachSpriteFromThePage) {
  // One source for two sprites of different colours and sizes.
  Write("art/svg/half.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='{{w}}' height='{{h}}' viewBox='0 0 {{w}} {{h}}'>"
        "<rect width='{{w}}' height='{{h}}' fill='{{fill}}'/></svg>");
  // Reached through the "@svg/blue.txt" value of the blue sprite, which tests that a var can take
  // its text from a file.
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
  // The veil is not counted, since it has no picture to draw.
  EXPECT_EQ(r.svgSprites, 2);

  auto atlasFile = tt::SpriteAtlas::FromText(Read("assets/Atlas/Test.spriteatlas"), error);
  ASSERT_TRUE(atlasFile) << error;
  auto page = tt::Texture::FromPng(Read("assets/Atlas/Test.png"), &error);
  ASSERT_TRUE(page) << error;
  // The number is the channel that must be full: 0 is red, 2 is blue.
  for (auto [name, channel] : {std::pair{"red", 0}, {"blue", 2}}) {
    auto s = atlasFile->GetSprite(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->file, "Atlas/Test.png");
    EXPECT_EQ(s->size.x, s->rect.width);
    // Texture rows run bottom-up; the rectangle counts from the top.
    int x = int(s->rect.x + s->rect.width / 2), y = page->height() - 1 - int(s->rect.y + s->rect.height / 2);
    // Samples the centre of the sprite, away from its edges. On a page 64 rows high, a centre 20
    // rows from the top is texture row 64 - 1 - 20 = 43.
    const uint8_t* px = &page->pixels()[(size_t(y) * page->width() + x) * 4];
    EXPECT_EQ(px[channel], 255) << name;
    EXPECT_EQ(px[3], 255) << name;
  }
  // The x of the border is the left edge, the first number of the manifest's array.
  EXPECT_EQ(atlasFile->GetSprite("blue")->border.x, 4);
  // A flat sprite is a colour the game draws without a picture.
  auto veil = atlasFile->GetSprite("veil");
  ASSERT_TRUE(veil);
  EXPECT_TRUE(veil->file.empty());
  // 0x8C is 140, so the alpha is 140 / 255, about 0.549.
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
  // A manifest with a textureDir must not leave a packed page behind as well.
  EXPECT_FALSE(fs::exists(dir / "assets/Atlas/Tex.png"));

  // A sprite only a model can draw fails without a display instead of vanishing.
  Manifest baked;
  ASSERT_TRUE(ParseManifest(R"({"name":"Baked","bakeItems":true,"sprites":[]})", baked, error));
  // The one icon would come from the item row's model; with no studio and no SVG there is nothing
  // to draw it from, so the build must report failure.
  EXPECT_FALSE(BuildAtlas(baked, {{"aim_x", "Assets/AAAssets/Prefabs/X.prefab"}}, dir / "art", dir / "assets", nullptr, r,
                          error));
}

// Icons baked from the committed models by the game's renderer.
class StudioTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    game::LinkModules();
    std::string error;
    // Without a display the test is skipped, not failed. GoogleTest then leaves out the test body
    // but still runs TearDown, with `out` empty and the studio not open.
    if (!studio.Open(error)) GTEST_SKIP() << error;
    out = fs::temp_directory_path() / ("tt_atlas_bake_" + std::to_string(getpid()));
    fs::create_directories(out / "Atlas");
  }
  // Takes SetUp apart in reverse: the studio is closed before the base class tears down what it
  // had set up first.
  void TearDown() override {
    studio.Close();
    fs::remove_all(out);
    EngineTest::TearDown();
  }
  IconStudio studio;
  fs::path out;
};

// Bakes one house four times at the same size and view, changing only the exclude list, so a
// difference can come from nothing else.
TEST_F(StudioTest, ExcludedNodesLeaveThePictureAndItsFraming) {
  const std::string house = PrefabKey("Builds/House_14001");
  BakeRecipe r;
  Image whole, noRoad;
  std::string error;
  ASSERT_TRUE(studio.Bake(house, r, 64, 64, whole, error)) << error;
  r.exclude = {"Model/Road"};
  ASSERT_TRUE(studio.Bake(house, r, 64, 64, noRoad, error)) << error;
  // Comparing all the bytes is enough here: leaving the road out has to change the picture,
  // whatever the exact pixels are.
  EXPECT_NE(whole.rgba, noRoad.rgba);
  // With both nodes gone nothing is left to draw, which must be an error and not a blank icon.
  r.exclude = {"Model/Road", "Model/Build"};
  EXPECT_FALSE(studio.Bake(house, r, 64, 64, noRoad, error));
  EXPECT_NE(error.find("draws nothing"), std::string::npos) << error;
  // A path that matches no child must be reported by name, or a misspelt exclude would go
  // unnoticed.
  r.exclude = {"Model/Porch"};
  EXPECT_FALSE(studio.Bake(house, r, 64, 64, noRoad, error));
  EXPECT_NE(error.find("Model/Porch"), std::string::npos) << error;
}

// Two item rows, a sprite with its own model and a sprite whose model is missing go through one
// build, so each way of choosing a model and a size is seen side by side.
TEST_F(StudioTest, StylesAndNamedModelsChooseWhatEachSpriteBakes) {
  Manifest m;
  std::string error;
  // Both styles cover the same folder. The 48 x 40 expected for the house below shows that the
  // first match is used; the second would give 8 x 8.
  ASSERT_TRUE(ParseManifest(R"({"name":"Icons","bakeItems":true,"itemSize":[32,32],
      "itemStyles":[{"models":"Builds/","size":[48,40],"view":{"pitch":40,"yaw":-45},"exclude":["Model/Road"]},
                    {"models":"Builds/","size":[8,8]}],
      "sprites":[{"name":"hammer","model":"Props/Hammer","size":[24,24]},
                 {"name":"lost","svg":"lost.svg","model":"Props/Nothing"}]})",
                            m, error))
      << error;
  // Written straight into `out`, because this test passes it as both the art and the asset folder.
  std::ofstream(out / "lost.svg") << Box("#00FF00", 16, 16);
  BuildResult r;
  // Neither row's sprite is listed in the manifest. The first model falls under "Builds/" and
  // takes that style; the second matches no style and takes the itemSize of 32 x 32.
  const std::vector<ItemArt> items = {{"build_14001", PrefabKey("Builds/House_14001")},
                                      {"aim_woodencase", PrefabKey("Obstacles/WoodenCase")}};
  ASSERT_TRUE(BuildAtlas(m, items, out, out, &studio, r, error)) << error;
  // The three are the two item rows and the hammer.
  EXPECT_EQ(r.bakedSprites, 3);
  // A named model that does not draw is reported; its SVG serves.
  EXPECT_EQ(r.svgSprites, 1);
  ASSERT_EQ(r.warnings.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix: the
  // warning must open with the sprite's name.
  EXPECT_EQ(r.warnings[0].rfind("lost: ", 0), 0u) << r.warnings[0];
  std::ifstream in(out / "Atlas/Icons.spriteatlas", std::ios::binary);
  auto atlasFile = tt::SpriteAtlas::FromText(std::string(std::istreambuf_iterator<char>(in), {}), error);
  ASSERT_TRUE(atlasFile) << error;
  // The sizes come, in turn, from the item style, the itemSize, the sprite's own size and the
  // SVG's natural size, since "lost" states none.
  for (auto [name, w, h] : std::vector<std::tuple<const char*, int, int>>{
           {"build_14001", 48, 40}, {"aim_woodencase", 32, 32}, {"hammer", 24, 24}, {"lost", 16, 16}}) {
    auto s = atlasFile->GetSprite(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(int(s->size.x), w) << name;
    EXPECT_EQ(int(s->size.y), h) << name;
  }
}

}  // namespace
}  // namespace atlas
