// The model tool: its description language, how placed parts compose, how a
// generated Model subtree lays over a template, the size checks, and the
// committed templates themselves (current with their descriptions, and every
// one instantiates with meshes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/core/Files.h"
#include "engine/render/Components.h"
#include "engine/render/Texture.h"
#include "game/link/Link.h"
#include "testkit/TestKit.h"
#include "tools/models/Build.h"
#include "tools/models/Sheet.h"

namespace tt::models {
namespace {

// ParseAll reads this ahead of a test's own text, so the cases can use paint, red and tint without
// defining them. The "defined twice" cases depend on it too: they clash with the paint and red
// given here.
constexpr const char* kBasics = R"(
palette
  red #E2382E
  tint #FFFFFF
end
material paint lit smooth 0.3
road paint red red
)";

// Parses the basics and the text as two files, so a line number in a message counts from the start
// of the test's text: in "model A/B\n  box 1 1 1" the box is test.models:2. The references are
// checked last, since a name may be defined in either file, and the && chain stops at the first
// step that fails.
bool ParseAll(const std::string& text, Library& lib, std::vector<std::string>& errors) {
  return ParseDescriptions(kBasics, "basics.models", lib, errors) &&
         ParseDescriptions(text, "test.models", lib, errors) && CheckReferences(lib, errors);
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

// A case passes when its error text occurs anywhere in the collected messages, so a case may spell
// out file and line or just the telling words. Other messages beside it do not matter.
TEST(Descriptions, FaultsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;  // expected in the messages
  } cases[] = {
      {"model A/B\n  box 1 1 1\nend\n", "test.models:2: parts before the first node"},
      {"model A/B\n  node Model material paint\n    box 1 1\nend\n", "test.models:3: box takes 3 numbers, not 2"},
      {"model A/B\n  node Model material paint\n    prism 1 1 1 0.5 2\nend\n", "prism takes 3 or 4 numbers"},
      {"model A/B\n  node Model material paint\n    teapot 1\nend\n", "unknown shape \"teapot\""},
      {"model A/B\n  node Model material paint\n    lathe 0,0\nend\n", "lathe needs at least two"},
      {"model A/B\n  node Model material paint\n    lathe -1,0 0,1\nend\n", "r >= 0"},
      {"model A/B\n  node Model material paint\n    box 1 1 1 at 0 0\nend\n", "unexpected \"at\""},
      {"model A/B\n  node Model material paint\n    box 1 1 1 seg 2\nend\n", "unexpected \"seg\""},
      {"model A/B\n  node Model material paint\n    box 1 1 1 colour red\nend\n", "unexpected \"colour\""},
      {"def d\n  box 1 1 1\nend\nmodel A/B\n  node Model material paint\n    use d scale 1 2 1\nend\n",
       "uniform scale"},
      {"model A/B\n  node Build material paint\nend\n", "node paths start at Model"},
      {"model A/B\n  node Model\n  node Model\nend\n", "node Model described twice"},
      {"model A/B\nend\nmodel A/B\n  node Model\nend\n", "has no node"},
      {"model ../x\n  node Model\nend\n", "must stay under assets/Prefabs"},
      {"model A/B footprint 4x1\n  node Model\nend\n", "footprint is WxH, 1 to 3 cells"},
      {"model A/B\n  node Model material paint\n", "not closed with \"end\""},
      {"material m shiny\n", "unknown shader \"shiny\""},
      {"material paint lit\n", "material paint defined twice"},
      {"palette\n  red #00FF00\nend\n", "colour red defined twice"},
      {"palette\n  blue 00FF00\nend\n", "NAME #RRGGBB"},
      {"end\n", "\"end\" outside a block"},
      {"render everything\n", "unknown statement \"render\""},
      // names that must be defined somewhere, and defs that must end
      {"model A/B\n  node Model material paint\n    use nothing\nend\n", "test.models:3: no def named nothing"},
      {"model A/B\n  node Model material paint\n    box 1 1 1 color mauve\nend\n", "unknown colour \"mauve\""},
      {"def d\n  box 1 1 1 color tint\nend\nmodel A/B\n  node Model material paint\n    use d tint=nope\nend\n",
       "unknown colour \"nope\""},
      {"model A/B\n  node Model material chrome\n    box 1 1 1\nend\n", "no material named chrome"},
      {"model A/B\n  node Model\n    box 1 1 1\nend\n", "parts need a material"},
      {"def a\n  use b\nend\ndef b\n  use a\nend\n", "uses itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh Library per case, because many cases describe the same A/B and definitions left from
    // an earlier one could raise a different error.
    Library lib;
    std::vector<std::string> errors;
    // The failure may come from either parse or from the reference check; ParseAll returns false
    // for all of them.
    EXPECT_FALSE(ParseAll(c.text, lib, errors));
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << Joined(errors);
  }
}

// A # can open a comment or a colour. The box line has both, and the part must keep #00FF00 while
// "# green" is dropped.
TEST(Descriptions, CommentsEndALineButColoursDoNot) {
  Library lib;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseAll("model A/B  # a comment\n  node Model material paint\n    box 1 1 1 color #00FF00 # green\nend\n",
                       lib, errors))
      << Joined(errors);
  ASSERT_EQ(lib.models.size(), 1u);
  EXPECT_EQ(lib.models[0].nodes[0].parts[0].color, "#00FF00");
}

// Rebuilds the transform of a written part. A key the part lacks keeps its neutral value, position
// 0, rotation 0 or scale 1, because the generator leaves out what does not change the part, as the
// rotation check further down shows.
Matrix4 PartMatrix(const OrderedJson& part) {
  Vector3 v[3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  const char* keys[] = {"position", "rotation", "scale"};
  for (int i = 0; i < 3; ++i)
    if (auto it = part.find(keys[i]); it != part.end())
      v[i] = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  // Comparing matrices instead of angles matters here, since different Euler triples can describe
  // the same turn.
  return Matrix4::TRS(v[0], Quaternion::Euler(v[1]), v[2]);
}

// A group placed turned, scaled and three times around: each written part sits
// exactly where the chain of transforms puts it (the Euler angles written back
// included), and takes the recolouring of its use.
TEST(Placement, UsesTurnsAndCopiesComposeIntoEachPart) {
  Library lib;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseAll(R"(
def leg
  box 0.1 1 0.1 at 0.5 0 0.2 rot 0 0 10 scale 1 2 1 color tint
end
model A/B
  node Model material paint
    use leg at 1 2 3 rot 80 20 30 scale 2 around 3 y tint=red
    box 1 1 1 at 0 0 1 repeat 3 0.5 0 0
end
)",
                       lib, errors))
      << Joined(errors);
  OrderedJson model;
  ASSERT_TRUE(GenerateModel(lib, lib.models[0], "Entity", model, errors)) << Joined(errors);
  const OrderedJson& parts = model["components"][0]["parts"];
  // Three copies of leg from "around 3" and three boxes from "repeat 3", in the order of the
  // description, so the legs are parts 0 to 2 and the boxes 3 to 5.
  ASSERT_EQ(parts.size(), 6u);
  const Matrix4 leg = Matrix4::TRS({0.5f, 0, 0.2f}, Quaternion::Euler({0, 0, 10}), {1, 2, 1});
  // The single number in "scale 2" becomes 2 on all three axes. A use takes no other kind: "scale
  // 1 2 1" on a use is one of the refused cases above.
  const Matrix4 use = Matrix4::TRS({1, 2, 3}, Quaternion::Euler({80, 20, 30}), {2, 2, 2});
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Read from right to left: the leg's own placement, then the placement of its use, then the
    // turn about y through the node's origin. The copies stand at 0, 120 and 240 degrees, and
    // since the turn comes last it also swings the offset 1 2 3 around.
    Matrix4 expected = Matrix4::Rotate(Quaternion::AngleAxis(120.0f * k, Vector3::up())) * use * leg;
    Matrix4 written = PartMatrix(parts[k]);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(written.m[c][r], expected.m[c][r], 2e-3f) << c << "," << r;
    // The def colours its box tint, and tint=red on the use swaps that name for red, so the
    // palette value of red is written and not the white of tint.
    EXPECT_EQ(parts[k]["color"], "#E2382E");
  }
  for (int k = 0; k < 3; ++k) {
    // The step 0.5 0 0 is added once per copy to "at 0 0 1", giving x 0, 0.5 and 1 with z staying
    // 1.
    EXPECT_EQ(parts[3 + k]["position"], OrderedJson::array({0.5 * k, 0, 1}));
    EXPECT_FALSE(parts[3 + k].contains("rotation"));  // nothing turned it
    EXPECT_FALSE(parts[3 + k].contains("color"));     // white
  }
  EXPECT_EQ(model["layer"], "Entity");
  // The material's name turns into an asset path, the same path under which BuildOutputs lists the
  // material file in the test further down.
  EXPECT_EQ(model["components"][1]["material"], "Materials/Models/paint.mat");
}

// What others put in a Model subtree stays; the tool's own meshes are replaced,
// and meshes it no longer describes go.
TEST(Merge, KeepsWhatOthersAddedAndDropsStaleArt) {
  // The existing tree mixes the tool's meshes with other components and nodes, on Model itself and
  // one level down in Body, so the merge has to sort them at both depths.
  OrderedJson existing = OrderedJson::parse(R"({"name": "Model", "layer": "Entity", "position": [0, 1, 0],
    "components": [{"type": "Mesh", "shape": "sphere"}, {"type": "MeshRenderer"},
                   {"type": "Animator", "default": "Idle"}],
    "children": [{"name": "Old", "components": [{"type": "Mesh", "shape": "box"}, {"type": "MeshRenderer"}]},
                 {"name": "Effect", "components": [{"type": "ParticleSystem"}]},
                 {"name": "Slot"},
                 {"name": "Body", "components": [{"type": "UnitBehaviour"}, {"type": "Mesh"}],
                  "children": [{"name": "Stale", "components": [{"type": "Mesh"}]}]}]})");
  OrderedJson generated = OrderedJson::parse(R"({"name": "Model", "layer": "Entity",
    "components": [{"type": "Mesh", "parts": [{"shape": "box"}]}, {"type": "MeshRenderer", "material": "m"}],
    "children": [{"name": "Body", "layer": "Entity", "euler": [0, 45, 0],
                  "components": [{"type": "Mesh", "parts": [{"shape": "cone"}]}, {"type": "MeshRenderer"}]},
                 {"name": "New", "layer": "Entity"}]})");
  MergeModel(existing, generated);
  EXPECT_FALSE(existing.contains("position"));  // the description gives none
  // The generated Mesh and MeshRenderer take the place of the old pair and come first; the
  // Animator follows as the one component that was not the tool's.
  ASSERT_EQ(existing["components"].size(), 3u);
  EXPECT_EQ(existing["components"][0]["parts"][0]["shape"], "box");
  EXPECT_EQ(existing["components"][2]["type"], "Animator");
  std::vector<std::string> names;
  for (const auto& c : existing["children"]) names.push_back(c["name"]);
  // Generated children lead in their own order, then the kept ones in theirs. Old held nothing but
  // a mesh and its renderer, so it goes. Slot has no components at all and stays, as an empty node
  // may be a mount point for others.
  EXPECT_EQ(names, (std::vector<std::string>{"Body", "New", "Effect", "Slot"}));
  const OrderedJson& body = existing["children"][0];
  EXPECT_EQ(body["euler"], OrderedJson::array({0, 45, 0}));
  ASSERT_EQ(body["components"].size(), 3u);
  EXPECT_EQ(body["components"][0]["parts"][0]["shape"], "cone");
  EXPECT_EQ(body["components"][2]["type"], "UnitBehaviour");
  EXPECT_FALSE(body.contains("children"));  // its stale mesh went
  // Keys in the order templates write them.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  // The old Body had just name, components and children, so layer and euler must be inserted
  // before components, not appended. OrderedJson keeps insertion order, which makes this visible
  // in the written file.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "layer", "euler", "components"}));
}

class ModelOutputsTest : public test::ScratchAssetsTest {};

TEST_F(ModelOutputsTest, SizesAreCheckedAndOnlyExistingTemplatesAreFilled) {
  // Shed's Model carries no layer of its own while its root has Default; the check on Build's
  // layer below relies on that. Pebble's Model has a layer, and Empty has no Model child, which
  // one of the failing cases needs.
  WriteAsset("Prefabs/Builds/Shed.prefab", R"({"name": "Shed", "layer": "Default", "components": [
      {"type": "Light"}], "children": [{"name": "Model"}]})");
  WriteAsset("Prefabs/Specials/Pebble.prefab", R"({"name": "Pebble", "children": [{"name": "Model", "layer": "Entity"}]})");
  WriteAsset("Prefabs/Builds/Empty.prefab", R"({"name": "Empty"})");
  Library lib;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseAll(R"(
model Builds/Shed footprint 2x1
  node Model/Build material paint
    box 4.2 1 1.8 at 0 0.5 0
end
model Specials/Pebble ball 0.5
  node Model material paint
    sphere 0.5
  node Model/Number at 0 0 -0.5
end
)",
                       lib, errors));
  std::vector<Output> out;
  ASSERT_TRUE(BuildOutputs(lib, root_.string(), out, errors)) << Joined(errors);
  // The order is the material first, then the templates in the order their models are described,
  // so out[1] is Shed and out[2] is Pebble.
  ASSERT_EQ(out.size(), 3u);  // the material and two templates
  EXPECT_EQ(out[0].path, "Materials/Models/paint.mat");
  OrderedJson shed = OrderedJson::parse(out[1].text);
  EXPECT_EQ(shed["components"][0]["type"], "Light");  // outside Model: untouched
  const OrderedJson& model = shed["children"][0];
  ASSERT_EQ(model["children"].size(), 2u);
  EXPECT_EQ(model["children"][0]["name"], "Build");
  EXPECT_EQ(model["children"][0]["layer"], "Default");
  // The text describes just Model/Build. Road is added while the outputs are built, for a model
  // with a footprint.
  EXPECT_EQ(model["children"][1]["name"], "Road");
  OrderedJson pebble = OrderedJson::parse(out[2].text);
  EXPECT_EQ(pebble["children"][0]["children"][0]["position"], OrderedJson::array({0, 0, -0.5}));

  // These texts are valid descriptions whose fault shows up against the size limits or the
  // template files. Box sizes are full lengths, so depth 1 at z 1.8 spans 1.30 to 2.30 and height
  // 1 at y -1 starts at -1.50. A sphere's number is its radius, so 0.7 reaches past a ball of 0.5.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"model Builds/Shed footprint 1x1\n  node Model/Build material paint\n    box 1.9 1 1 at 0 0.5 0\nend\n",
       "leaves its footprint of 1.80 x 1.80"},
      {"model Builds/Shed footprint 1x2\n  node Model/Build material paint\n    box 1 1 1 at 0 0.5 1.8\nend\n",
       "z 1.30..2.30"},
      {"model Builds/Shed footprint 1x1\n  node Model/Build material paint\n    box 1 1 1 at 0 -1 0\nend\n", "y from -1.50"},
      {"model Specials/Pebble ball 0.5\n  node Model material paint\n    sphere 0.7\nend\n", "reaches 0.70 from its centre"},
      {"model Specials/Pebble\n  node Model/Number\nend\n", "the model draws nothing"},
      {"model Specials/Gone\n  node Model material paint\n    sphere 1\nend\n", "no template Prefabs/Specials/Gone.prefab"},
      {"model Builds/Empty\n  node Model material paint\n    sphere 1\nend\n", "has no child named Model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Library one;
    std::vector<std::string> why;
    // Parsing must succeed, or the case would fail for a reason of the language and BuildOutputs
    // would not be tested.
    ASSERT_TRUE(ParseAll(c.text, one, why)) << Joined(why);
    std::vector<Output> o;
    EXPECT_FALSE(BuildOutputs(one, root_.string(), o, why));
    EXPECT_NE(Joined(why).find(c.error), std::string::npos) << Joined(why);
  }
}

// ---- the committed models ----

std::string SourceRoot() {
  // Without the variable the paths are relative to the working directory, so the tests then have
  // to run from the source root.
  const char* env = std::getenv("TT_SOURCE_ROOT");
  return env ? env : ".";
}

// Loads the real descriptions from art/models for each test. If loading fails, the ASSERT in SetUp
// keeps the test body from running on a half-filled library.
class CommittedModelsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadLibrary(SourceRoot() + "/art/models", lib_, errors)) << Joined(errors);
  }
  Library lib_;
};

TEST_F(CommittedModelsTest, TemplatesAreWhatTheDescriptionsMake) {
  std::vector<Output> out;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildOutputs(lib_, SourceRoot() + "/assets", out, errors)) << Joined(errors);
  std::string stale;
  // Collects the paths of all stale files before comparing, so one failing run names everything
  // that needs regenerating.
  for (const Output* o : Stale(out, SourceRoot() + "/assets")) stale += o->path + "\n";
  EXPECT_EQ(stale, "") << "regenerate with build/tt_models";
}

Transform* Child(GameObject* g, const char* path) { return g->transform()->Find(path); }

TEST_F(CommittedModelsTest, EveryModelTemplateInstantiatesWithMeshes) {
  // Must come before the first Instantiate, since the templates hold components that the game's
  // modules define.
  game::LinkModules();
  // With an empty library the loop below would check nothing and still pass.
  ASSERT_FALSE(lib_.models.empty());
  for (const Model& m : lib_.models) {
    SCOPED_TRACE(m.path);
    std::string error;
    auto tpl = Assets::GetTemplate("Assets/AAAssets/Prefabs/" + m.path + ".prefab", error);
    ASSERT_TRUE(tpl) << error;
    GameObject* g = tpl->Instantiate(error);
    ASSERT_TRUE(g) << error;
    Transform* model = Child(g, "Model");
    ASSERT_TRUE(model);
    int drawn = 0;
    // Renderer::All is not limited to this instance, so the parent chain of each renderer is
    // walked upwards until it meets this Model or runs out at a root.
    for (Renderer* r : Renderer::All()) {
      bool under = false;
      for (Transform* t = r->transform(); t && !under; t = t->parent()) under = t == model;
      if (!under) continue;
      Mesh* mesh = r->drawMesh();
      ASSERT_TRUE(mesh) << r->gameObject()->name() << " has a renderer without a mesh";
      EXPECT_FALSE(mesh->indices.empty());
      EXPECT_TRUE(r->sharedMaterial());
      ++drawn;
    }
    EXPECT_GT(drawn, 0);
    // The nodes the game's code and the other teams rely on.
    if (m.footprintW > 0) {
      EXPECT_TRUE(Child(g, "Model/Build"));
      EXPECT_TRUE(Child(g, "Model/Road"));
    }
    // rfind with position 0 can match just at the start, which makes this a prefix test.
    if (m.path.rfind("Specials/", 0) == 0) {
      EXPECT_TRUE(Child(g, "Model/Number"));
      EXPECT_TRUE(model->gameObject()->GetComponent<MeshRenderer>()) << "the ball code looks for it on Model";
    }
    // Removed at once, so the instances do not pile up and later passes do not walk these
    // renderers again.
    GameObject::DestroyImmediate(g);
  }
}

// The sheet draws every model (it fails naming one that draws nothing).
TEST_F(CommittedModelsTest, ContactSheetDrawsEveryModel) {
  game::LinkModules();
  auto path = (std::filesystem::temp_directory_path() / "tt_models_sheet.png").string();
  std::string error;
  if (!DrawContactSheet(lib_, path, error)) {
    // A machine without a display skips the test, recognised by the words "no display" in the
    // error; changing that wording in DrawContactSheet would turn the skip into a failure.
    if (error.find("no display") != std::string::npos) GTEST_SKIP() << error;
    FAIL() << error;
  }
  auto bytes = Files::ReadFile(path);
  ASSERT_TRUE(bytes);
  constexpr int kSheetMaxSide = 16384;  // a contact sheet, no game texture: taller than the texture cap
  auto img = Texture::FromPng(*bytes, &error, kSheetMaxSide);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width(), 2160);
  EXPECT_GT(img->height(), 3000);  // two towns, 20 buildings, the board and 13 close-ups
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

}  // namespace
}  // namespace tt::models
