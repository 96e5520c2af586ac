/*
 * Checks asset keys, JSON object templates and deferred asset requests through the static calls of
 * AssetCatalogue, ObjectTemplate and Assets. Tests that need files on disk write them with
 * WriteAsset under the scratch root_ and then name them by key, with the Assets/AAAssets/ prefix
 * in front. Async calls only queue work, so their tests run frames before they look at results.
 * The callbacks capture locals by reference, so the frames that deliver them must run before the
 * test body ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Layers.h"
#include "testkit/TestKit.h"

using namespace tt;
using AssetsTest = test::EngineTest;

TEST(CatalogueTest, KeysMapUnderTheAssetRootAndCannotLeaveIt) {
  // The mapped path is relative to the asset root: the prefix is cut off and nothing is put in its
  // place.
  EXPECT_EQ(AssetCatalogue::KeyToPath("Assets/AAAssets/DataTables/Tables/Levels.txt"), "DataTables/Tables/Levels.txt");
  // Each key breaks a rule: a parent step, an empty segment (cutting the prefix would leave the
  // absolute path /etc/passwd), a single-dot segment, backslashes, a missing prefix in absolute
  // and relative form, and a prefix with nothing after it.
  for (const char* bad : {"Assets/AAAssets/../secret", "Assets/AAAssets//etc/passwd", "Assets/AAAssets/a/./b",
                          "Assets/AAAssets/a\\..\\b", "/etc/passwd", "Prefabs/Ball.prefab", "Assets/AAAssets/"})
    EXPECT_FALSE(AssetCatalogue::KeyToPath(bad)) << bad;
  EXPECT_EQ(AssetCatalogue::BaseName("Assets/AAAssets/Scenes/Maps/Scene_-1.scene"), "Scene_-1");
  // The extension keeps its dot, the same form in which loaders are registered.
  EXPECT_EQ(AssetCatalogue::Extension("Assets/AAAssets/Atlas/Aims.spriteatlas"), ".spriteatlas");
}

class ScratchCatalogueTest : public test::ScratchAssetsTest {};

TEST_F(ScratchCatalogueTest, SymbolicLinksLeadingOutOfTheAssetRootAreRefused) {
  namespace fs = std::filesystem;
  // The target folder sits beside the asset root and borrows its name, so it differs for each
  // scratch root.
  const fs::path outside = root_.parent_path() / (root_.filename().string() + "_outside");
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "not an asset";
  WriteAsset("DataTables/Tables/Real.txt", "id|x\n1|2\n");
  fs::create_symlink(outside / "secret.txt", root_ / "DataTables/Tables/Escape.txt");
  // Here the link is a folder in the middle of the key and the last part is an ordinary file, so
  // checking only the final path element for a link would miss it.
  fs::create_symlink(outside, root_ / "DataTables/Out");
  fs::create_symlink("Real.txt", root_ / "DataTables/Tables/Alias.txt");  // stays inside: fine

  std::string error;
  EXPECT_TRUE(AssetCatalogue::Read("Assets/AAAssets/DataTables/Tables/Alias.txt", error)) << error;
  // The text of both keys is well formed, so the refusal has to come from following the links on
  // disk.
  for (const char* key : {"Assets/AAAssets/DataTables/Tables/Escape.txt", "Assets/AAAssets/DataTables/Out/secret.txt"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(AssetCatalogue::Exists(key));
    EXPECT_FALSE(AssetCatalogue::Read(key, error));
    EXPECT_TRUE(log.Contains("leads out of the asset root", LogLevel::Error));
  }
  // This folder lies beyond root_, so the test removes it itself.
  fs::remove_all(outside);
}

TEST_F(AssetsTest, TemplateBuildsTransformsLayersTagsAndCamera) {
  std::string error;
  // Parse only yields a template; the game object, its camera and its child come into being at
  // Instantiate.
  auto t = ObjectTemplate::Parse(R"({"name": "Main Camera", "tag": "MainCamera", "layer": "Entity",
      "position": [0, 0.5, -30], "euler": [0, 90, 0], "scale": [2, 2, 2],
      "components": [{"type": "Camera", "fieldOfView": 42, "near": 0.3, "far": 100,
                      "cullingMask": ["Default", "Entity"], "clearFlags": "Depth", "depth": 1}],
      "children": [{"name": "Effect3DCamera", "active": false}]})",
                                 "cam.prefab", error);
  ASSERT_TRUE(t) << error;
  // Paths start below the template's root object, so "Main Camera" is not part of them.
  EXPECT_TRUE(t->HasPath("Effect3DCamera"));
  EXPECT_FALSE(t->HasPath("Effect3DCamera/Nope"));
  GameObject* go = t->Instantiate(error);
  ASSERT_TRUE(go) << error;
  EXPECT_EQ(go->layer(), Layers::Entity);
  EXPECT_EQ(go->tag(), "MainCamera");
  EXPECT_NEAR(go->transform()->localPosition().z, -30, 1e-5);
  EXPECT_NEAR(go->transform()->localScale().x, 2, 1e-5);
  Camera* cam = go->GetComponent<Camera>();
  ASSERT_TRUE(cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 42);
  // Layer names become one bit each, combined into a mask, so the order of the names does not
  // matter.
  EXPECT_EQ(cam->cullingMask, (1u << Layers::Default) | (1u << Layers::Entity));
  EXPECT_EQ(cam->clearFlags, CameraClear::Depth);
  // An inactive child is still built and can be found by path; only its own active flag is off.
  EXPECT_FALSE(go->transform()->Find("Effect3DCamera")->gameObject()->activeSelf());
}

TEST_F(AssetsTest, BadTemplatesAreRejectedNamingFileAndFault) {
  struct Case {
    const char* text;
    // A piece of text the error must contain. For the nested child it is the object path "/a/b",
    // so the message has to lead to the right object and not just to the file.
    const char* fault;
  } cases[] = {
      {"{\"name\": ", "malformed JSON"},
      {R"({"components": []})", "\"name\""},
      {R"({"name": "a", "components": [{"type": "Rigidbody9"}]})", "unknown component type \"Rigidbody9\""},
      {R"({"name": "a", "layer": "Water2"})", "unknown layer"},
      {R"({"name": "a", "position": [1, 2]})", "\"position\" must be three numbers"},
      {R"({"name": "a", "children": [{"name": "b", "scale": [1, "x", 1]}]})", "/a/b"},
      {R"({"name": "a", "components": [{"type": "Camera", "near": 5, "far": 1}]})", "clip planes"},
      {R"({"name": "a", "components": [{"type": "Camera", "cullingMask": ["Nope"]}]})", "cullingMask"},
  };
  for (auto& c : cases) {
    std::string error;
    auto t = ObjectTemplate::Parse(c.text, "Prefabs/x.prefab", error);
    // A fault may surface in either step, so a template that parses is also instantiated. Both
    // steps write to the same error string, and go stays null whichever one refuses.
    GameObject* go = t ? t->Instantiate(error) : nullptr;
    EXPECT_FALSE(go) << c.text;
    EXPECT_NE(error.find("Prefabs/x.prefab"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  EXPECT_EQ(World::Get().roots().size(), 0u);  // no half-built trees left behind
}

TEST_F(AssetsTest, DeepNestingIsRefused) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += R"({"name": "n", "children": [)";
  std::string error;
  // The test asks for a refusal that names the file and leaves the wording open.
  EXPECT_FALSE(ObjectTemplate::Parse(text, "deep.prefab", error));
  EXPECT_NE(error.find("deep.prefab"), std::string::npos);
}

TEST_F(AssetsTest, RequestsCompleteOnTheNextFrameNeverInTheCall) {
  // Counts deliveries: 0 after the call, 1 after the first frame, 2 after the second, when the
  // nested request arrives.
  int done = 0;
  Assets::LoadAsync("Assets/AAAssets/Nope/missing.json", [&](std::shared_ptr<const LoadedAsset> a) {
    // A failed load still calls back, with null, so a caller waiting for it can go on.
    EXPECT_FALSE(a);
    ++done;
    // A request made while delivering waits for the next frame.
    Assets::LoadAsync("Assets/AAAssets/Nope/missing.json", [&](auto) { ++done; });
  });
  EXPECT_EQ(done, 0);
  RunFrames(1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log.Contains("Assets/AAAssets/Nope/missing.json", LogLevel::Error));
  RunFrames(1);
  EXPECT_EQ(done, 2);
}

// Parsing a folder ahead: every template under it once, the broken ones logged
// and left out, and a later use takes the parsed one (its file is not read again).
TEST_F(ScratchCatalogueTest, ParsedTemplatesAreKeptForTheirFirstUse) {
  WriteAsset("Prefabs/Balls/A.prefab", R"({"name": "A"})");
  WriteAsset("Prefabs/Balls/Deep/B.prefab", R"({"name": "B"})");
  WriteAsset("Prefabs/Balls/Broken.prefab", R"({"name": )");
  WriteAsset("Prefabs/Balls/Notes.txt", "not a template");
  // The error count is a running total, so the test compares against its value before the parse.
  const int64_t errors = Logger::ErrorCount();
  // A and B count, B from a subfolder. Broken adds the single error, and Notes.txt adds neither a
  // template nor an error.
  EXPECT_EQ(Assets::ParseTemplates("Prefabs/Balls"), 2);
  EXPECT_EQ(Logger::ErrorCount(), errors + 1);
  EXPECT_EQ(Assets::ParseTemplates("Prefabs/Balls"), 0);  // nothing left to parse
  EXPECT_EQ(Assets::ParseTemplates("Prefabs/Missing"), 0);
  // With the file gone from disk, GetTemplate can succeed only from the template kept earlier.
  std::filesystem::remove(root_ / "Prefabs/Balls/Deep/B.prefab");
  std::string error;
  EXPECT_TRUE(Assets::GetTemplate("Assets/AAAssets/Prefabs/Balls/Deep/B.prefab", error)) << error;
}

namespace {
// Counts its wake-ups, to see when a reserved instance's components wake.
struct WakeCounter : Component {
  // Shared by all instances, so the test can read it without holding a component, and must set it
  // to 0 before it starts.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};
}  // namespace

// An instance built asleep sleeps through the wait (and a scene load), then is
// handed out as a new one would be: the frame after the request, in turn with the
// others, at the root, woken then.
TEST_F(ScratchCatalogueTest, SleepingInstancesWakeWhenDeliveredOnTheNextFrame) {
  // Templates name components by text, so the type has to be registered before the first template
  // that uses it is instantiated.
  ComponentRegistry::Register("WakeCounter", [](GameObject* go, const Json&, std::string&) -> Component* {
    return go->AddComponent<WakeCounter>();
  });
  WakeCounter::awakes = 0;
  WriteAsset("Prefabs/R.prefab", R"({"name": "R", "components": [{"type": "WakeCounter"}], "children": [{"name": "c"}]})");
  WriteAsset("Scenes/Empty.scene", R"({"objects": []})");
  const std::string key = "Assets/AAAssets/Prefabs/R.prefab";
  Ref<GameObject> asleep = Assets::InstantiateAsleep(key);
  // A second sleeper, to be destroyed before its wake request.
  Ref<GameObject> destroyed = Assets::InstantiateAsleep(key);
  ASSERT_TRUE(asleep.get() && destroyed.get());
  EXPECT_FALSE(asleep->activeInHierarchy());
  EXPECT_EQ(WakeCounter::awakes, 0);
  std::string sceneName;
  // The callback receives the scene's base name, "Empty", not its key.
  Assets::LoadSceneAsync("Assets/AAAssets/Scenes/Empty.scene", [&](const std::string& name) { sceneName = name; });
  RunFrames(1);
  ASSERT_EQ(sceneName, "Empty");
  ASSERT_TRUE(asleep.get());  // kept across the load
  GameObject::DestroyImmediate(destroyed.get());

  std::vector<std::string> order;
  GameObject* woken = nullptr;
  // Three requests of different kinds go in here, and the order they are made in is the order
  // expected back.
  Assets::InstantiateAsync(key, [&](GameObject* go) { order.push_back(go ? "new" : "failed"); });
  Assets::WakeAsync(asleep.get(), [&](GameObject* go) {
    woken = go;
    order.push_back("woken");
  });
  // A request for an object that is already gone keeps its turn and calls back with null.
  Assets::WakeAsync(destroyed.get(), [&](GameObject* go) { order.push_back(go ? "?" : "gone"); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(WakeCounter::awakes, 0);
  RunFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"new", "woken", "gone"}));
  ASSERT_EQ(woken, asleep.get());
  // One wake-up from the new instance and one from the sleeper; the destroyed one never woke.
  EXPECT_EQ(WakeCounter::awakes, 2);
  EXPECT_EQ(woken->transform()->parent(), nullptr);
  EXPECT_TRUE(woken->activeInHierarchy());
  EXPECT_EQ(woken->transform()->childCount(), 1);
  // Building asleep happens within the call, so a missing file shows at once as an empty result
  // and a logged error.
  EXPECT_FALSE(Assets::InstantiateAsleep("Assets/AAAssets/Prefabs/Missing.prefab"));
  EXPECT_TRUE(log.Contains("Missing.prefab", LogLevel::Error));
}
