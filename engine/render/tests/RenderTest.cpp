// Renderer tests. The GL cases open a hidden window and skip when no display is
// available (run them under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <set>

#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/DemoScene.h"
#include "engine/render/Font.h"
#include "engine/render/Render.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

using test::EngineTest;

// ---- meshes ----

// A box stretched along x and mirrored in it, as a template part may place one.
std::shared_ptr<Mesh> MirroredBox() {
  // A negative scale on one axis reverses the winding of the triangles, so the outward test passes
  // only if Append turns them back. The half extents become 1, 0.5 and 0.5, which gives the
  // expected radius of sqrt(1.5).
  auto m = std::make_shared<Mesh>();
  m->Append(*Shapes::Box({1, 1, 1}), Matrix4::TRS({}, Quaternion::identity(), {-2, 1, 1}));
  return m;
}

// The expected radius is measured from the centre of the mesh's bounds, not from its origin. The
// lathe vase spans y from 0 to 1, so its centre is at 0.5 and its farthest ring is the base:
// sqrt(0.4 * 0.4 + 0.5 * 0.5) = 0.6403.
struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> mesh;
  float expectedRadius;
};

TEST(Shapes, FacesPointOutwardAndNormalsAreUnit) {
  const ShapeCase cases[] = {
      {"sphere", Shapes::Sphere(0.5f, 24, 12), 0.5f},
      {"box", Shapes::Box({1, 2, 3}), std::sqrt(0.25f + 1 + 2.25f)},
      {"cylinder", Shapes::Cylinder(0.5f, 2, 24), std::sqrt(0.25f + 1)},
      {"capsule", Shapes::Capsule(0.5f, 2, 24, 6), 1.0f},
      {"torus", Shapes::Torus(0.5f, 0.15f, 24, 10), 0.65f},
      {"roundedBox", Shapes::RoundedBox({1, 1, 1}, 0.2f, 3), std::sqrt(3.0f) * 0.3f + 0.2f},
      {"quad", Shapes::Quad({2, 1}), std::sqrt(1.25f)},
      {"cone", Shapes::Cone(0.5f, 0, 2, 24), std::sqrt(1.25f)},
      {"square frustum", Shapes::Cone(0.5f, 0.25f, 1, 4), std::sqrt(0.5f)},
      {"gable prism", Shapes::Prism({1, 1, 2}, 1), std::sqrt(1.5f)},
      {"pyramid prism", Shapes::Prism({1, 1, 2}, 0), std::sqrt(1.5f)},
      {"star", Shapes::Star(5, 0.5f, 0.25f, 0.2f, 0.1f), 0.5485f},
      {"lathe vase", Shapes::Lathe({{0, 0}, {0.4f, 0}, {0.4f, 0}, {0.5f, 0.6f}, {0.25f, 1}, {0, 1}}, 24), 0.6403f},
      {"faceted sphere", Shapes::Faceted(*Shapes::Sphere(0.5f, 12, 6)), 0.5f},
      {"mirrored, squashed box", MirroredBox(), std::sqrt(1 + 0.25f + 0.25f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The tolerance is 2 % of the radius plus 0.001, for instance 0.021 for the capsule of radius
    // 1.
    EXPECT_NEAR(m.boundsRadius(), c.expectedRadius, 0.02f * c.expectedRadius + 1e-3f);
    for (const Vertex& v : m.vertices) EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-3f);
    int wrong = 0, faces = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.vertices.size());
      const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
      Vector3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pd{d.px, d.py, d.pz};
      // Clockwise from outside in this left-handed scene: (b - a) x (c - a) points out.
      Vector3 face = Vector3::Cross(pb - pa, pd - pa);
      // A triangle without area has a cross product near zero, whose direction would be rounding
      // noise.
      if (face.Magnitude() < 1e-7f) continue;  // seams and poles
      // The sum of the corner normals stands for the side the surface should face. Only the sign
      // of the dot product is used, so the sum needs no normalising.
      Vector3 n{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
      ++faces;
      if (Vector3::Dot(face, n) <= 0) ++wrong;
    }
    // Keeps a shape from passing merely because each of its triangles was skipped as having no
    // area.
    EXPECT_GT(faces, 0);
    EXPECT_EQ(wrong, 0);
  }
}

// Closed shapes have no holes: by position, every directed edge of a visible
// triangle is matched by its reverse in a neighbour.
TEST(Shapes, ClosedShapesAreWatertight) {
  // The quad from the test above has no place here: it is an open sheet, and its border edges have
  // no neighbour.
  const std::pair<const char*, std::shared_ptr<Mesh>> cases[] = {
      {"sphere", Shapes::Sphere(0.5f, 16, 8)},          {"box", Shapes::Box({1, 2, 3})},
      {"cylinder", Shapes::Cylinder(0.5f, 2, 16)},      {"capsule", Shapes::Capsule(0.5f, 2, 16, 4)},
      {"torus", Shapes::Torus(0.5f, 0.15f, 16, 8)},     {"roundedBox", Shapes::RoundedBox({1, 2, 1}, 0.2f, 2)},
      {"cone", Shapes::Cone(0.5f, 0, 2, 16)},           {"frustum", Shapes::Cone(0.5f, 0.2f, 1, 5)},
      {"hip prism", Shapes::Prism({1, 1, 2}, 0.4f)},   {"pyramid prism", Shapes::Prism({1, 1, 1}, 0)},
      {"star", Shapes::Star(6, 0.5f, 0.3f, 0.2f, 0.05f)},
      {"lathe", Shapes::Lathe({{0, 0}, {0.4f, 0}, {0.4f, 0}, {0.5f, 0.6f}, {0, 1}}, 12)},
      {"faceted sphere", Shapes::Faceted(*Shapes::Sphere(0.5f, 12, 6))},
  };
  for (const auto& [name, mesh] : cases) {
    SCOPED_TRACE(name);
    // Identifies a vertex by its position rounded to 1/10000, so corners stored several times for
    // different normals count as one point. For example 0.25001 and 0.24999 both become 2500.
    auto key = [&](uint32_t i) {
      const Vertex& v = mesh->vertices[i];
      auto q = [](float f) { return long(std::lround(f * 1e4f)); };
      return std::tuple{q(v.px), q(v.py), q(v.pz)};
    };
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      auto a = key(mesh->indices[i]), b = key(mesh->indices[i + 1]), c = key(mesh->indices[i + 2]);
      // Triangles whose corners fall together after rounding cover no surface and are left out of
      // the edge count.
      if (a == b || b == c || a == c) continue;
      // Edges keep their direction. Two neighbours with the same winding run along their common
      // edge in opposite directions, so a flipped triangle shows up as an open edge just as a hole
      // does.
      ++edges[{a, b}];
      ++edges[{b, c}];
      ++edges[{c, a}];
    }
    int open = 0;
    for (auto& [e, n] : edges) {
      auto it = edges.find({e.second, e.first});
      // The counts must agree as well: a face stored twice would give 2 in one direction against 1
      // in the other.
      if (it == edges.end() || it->second != n) ++open;
    }
    EXPECT_EQ(open, 0);
  }
}

TEST(Shapes, AppendTransformsPositionsAndNormals) {
  Mesh m;
  auto q = Shapes::Quad({1, 1});
  // The half turn takes the quad's normal from -z to +z, and the scale of 2 makes its half sides
  // 1. The radius is then sqrt(2) in spite of the offset of 5, because it is taken about the
  // mesh's own centre.
  m.Append(*q, Matrix4::TRS({0, 0, 5}, Quaternion::Euler(0, 180, 0), {2, 2, 2}));
  ASSERT_EQ(m.vertices.size(), 4u);
  for (const Vertex& v : m.vertices) {
    EXPECT_NEAR(v.pz, 5, 1e-5f);
    EXPECT_NEAR(v.nz, 1, 1e-5f);  // turned around to face +z
  }
  EXPECT_NEAR(m.boundsRadius(), std::sqrt(2.0f), 1e-4f);
}

TEST(Shapes, AppendLightsSquashedPartsAsTheirShapeAndTintsThem) {
  // A sphere squashed to an ellipsoid: every normal is the ellipsoid's gradient.
  Mesh m;
  // Unequal axes matter here: under an even scale, normals multiplied by the plain matrix would
  // come out right too and the test would show nothing.
  const Vector3 axes{2, 1, 0.5f};
  m.Append(*Shapes::Sphere(1, 16, 8), Matrix4::TRS({}, Quaternion::identity(), axes), Color{1, 0.5f, 0, 1});
  for (const Vertex& v : m.vertices) {
    // The gradient of the ellipsoid divides each coordinate by its axis squared. At (1.414, 0.707,
    // 0) it points along (0.354, 0.707, 0), while simply scaling the sphere's normal would give
    // (1.414, 0.707, 0), which leans towards the long axis.
    Vector3 g = Vector3{v.px / (axes.x * axes.x), v.py / (axes.y * axes.y), v.pz / (axes.z * axes.z)}.Normalized();
    ASSERT_GT(Vector3::Dot(g, {v.nx, v.ny, v.nz}), 0.999f) << v.px << "," << v.py << "," << v.pz;
  }
  // White vertices take the tint; a second tint multiplies.
  EXPECT_EQ(m.vertices[0].rgba, PackColor({1, 0.5f, 0, 1}));
  Mesh twice;
  // The colours multiply channel by channel: (1, 0.5, 0) times (0.5, 1, 1) is (0.5, 0.5, 0).
  twice.Append(m, Matrix4::Identity(), Color{0.5f, 1, 1, 1});
  EXPECT_EQ(twice.vertices[0].rgba, PackColor({0.5f, 0.5f, 0, 1}));
}

TEST(Shapes, RoofsStarsAndLathesHaveTheirShape) {
  // Takes the largest distance from the z = 0 plane among the vertices at height y. At a prism's
  // top, where y is half its height, that is half the length of the ridge.
  auto topZ = [](const Mesh& m, float y) {
    float z = 0;
    for (const Vertex& v : m.vertices)
      if (std::fabs(v.py - y) < 1e-5f) z = std::max(z, std::fabs(v.pz));
    return z;
  };
  // The ridge: its share of the depth, down to a single apex.
  EXPECT_NEAR(topZ(*Shapes::Prism({2, 1, 4}, 1), 0.5f), 2, 1e-5f);
  // A ridge share of 0.5 on a depth of 4 is 2 long, so it ends 1 from the middle.
  EXPECT_NEAR(topZ(*Shapes::Prism({2, 1, 4}, 0.5f), 0.5f), 1, 1e-5f);
  EXPECT_NEAR(topZ(*Shapes::Prism({2, 1, 4}, 0), 0.5f), 0, 1e-5f);

  // A star: the first point straight up, the faces rising by the bulge.
  auto star = Shapes::Star(5, 1, 0.4f, 0.2f, 0.15f);
  float top = -1, nearest = 1;
  for (const Vertex& v : star->vertices) {
    if (v.py > top) top = v.py;
    if (v.pz < nearest) nearest = v.pz;
    if (std::fabs(v.py - 1) < 1e-5f) {
      EXPECT_NEAR(v.px, 0, 1e-5f);
    }
  }
  EXPECT_NEAR(top, 1, 1e-5f);
  // Half the depth of 0.2 plus the bulge of 0.15 puts the front's centre at z = -0.25.
  EXPECT_NEAR(nearest, -0.25f, 1e-5f);

  // A lathe point given twice is a sharp edge; a single one blends its neighbours.
  auto cup = Shapes::Lathe({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0.5f, 1.5f}}, 8);
  // Normals are collected as rounded hundredths in sets, so equal normals on repeated vertices
  // collapse to one entry and the size of a set tells how many directions meet at that edge.
  std::set<std::tuple<long, long>> rimNormals, shoulderNormals;
  for (const Vertex& v : cup->vertices) {
    // One column is enough, as the profile is the same all around. At x = 1 and z = 0 it holds
    // only the heights 0 and 1, which the 0.5 below tells apart.
    if (std::fabs(v.px - 1) > 1e-5f || std::fabs(v.pz) > 1e-5f) continue;  // the +x column
    auto n = std::tuple{std::lround(v.nx * 100), std::lround(v.ny * 100)};
    (v.py < 0.5f ? rimNormals : shoulderNormals).insert(n);
  }
  // The doubled point keeps the floor's normal (0, -1) and the wall's (1, 0) side by side, with no
  // blend of the two.
  EXPECT_EQ(rimNormals, (std::set<std::tuple<long, long>>{{0, -100}, {100, 0}}));
  ASSERT_EQ(shoulderNormals.size(), 1u);
  auto [nx, ny] = *shoulderNormals.begin();
  EXPECT_GT(nx, 0);
  EXPECT_GT(ny, 0);  // between the wall's (1, 0) and the slope's (0.7, 0.7)
}

// ---- materials ----

TEST(Materials, ParseJsonAndRejectBadInput) {
  std::string err;
  // Shader names are accepted in either case: this one is lower case, the one for the text
  // material below is capitalised.
  auto m = Material::FromJson(nlohmann::json::parse(R"({"shader":"energy","color":"#ff8000",
      "floats":{"_EnergyValue":0.25},"ints":{"_Lighting":1},"smoothness":0.8})"), err);
  ASSERT_TRUE(m) << err;
  EXPECT_EQ(m->shader, ShaderKind::Energy);
  EXPECT_NEAR(m->color.g, 128 / 255.0f, 1e-3f);
  EXPECT_FLOAT_EQ(m->GetFloat("_EnergyValue"), 0.25f);
  EXPECT_EQ(m->GetInt("_Lighting"), 1);
  // The JSON doesn't ask for transparency; it follows from the Energy shader.
  EXPECT_TRUE(m->transparent());
  EXPECT_FALSE(m->vertexLit);

  // Text outlines, and light per vertex asked for; known names read without a name.
  auto text = Material::FromJson(nlohmann::json::parse(R"({"shader":"Text","shading":"vertex",
      "floats":{"_OutlineWidth":0.05},"colors":{"_OutlineColor":"#1A1530"}})"), err);
  ASSERT_TRUE(text) << err;
  EXPECT_TRUE(text->vertexLit);
  Color outline;
  ASSERT_TRUE(text->properties.TryGetColor(KnownProperty::OutlineColor, outline));
  EXPECT_NEAR(outline.b, 0x30 / 255.0f, 1e-3f);
  float width = 0;
  EXPECT_TRUE(text->properties.TryGetFloat(KnownProperty::OutlineWidth, width));
  EXPECT_FLOAT_EQ(width, 0.05f);
  // Written and removed by string, read by KnownProperty: both ways must reach the same entry.
  text->properties.Remove("_OutlineWidth");
  EXPECT_FALSE(text->properties.TryGetFloat(KnownProperty::OutlineWidth, width));
  EXPECT_TRUE(text->properties.TryGetColor(KnownProperty::OutlineColor, outline));  // still found after the shift

  // Wrong types and numbers out of their use's range are refused by name, never
  // thrown out of the JSON library or cast out of range.
  const char* bad[] = {R"({"shader":"Glossy"})", R"({"color":"#12"})", R"({"color":[1,"x",0]})",
                       R"({"floats":{"_Fill":"full"}})", R"({"queue":"late"})", R"([1,2])",
                       R"({"shading":"flat"})", R"({"colors":{"_OutlineColor":"dark"}})",
                       R"({"tiling":["a","b"]})", R"({"tiling":[1]})", R"({"ints":{"_Lighting":1e300}})",
                       R"({"queue":1e300})", R"({"smoothness":2})", R"({"doubleSided":"yes"})",
                       R"({"floats":{"_Fill":1e300}})", R"({"color":[1e300,0,0]})"};
  // 1e300 is a valid JSON number that fits a double but neither an int nor a float, and casting it
  // to those would be undefined behaviour. [1,2] is valid JSON too, but not an object. Each
  // refusal must return null and also leave a message.
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    std::string e;
    EXPECT_FALSE(Material::FromJson(nlohmann::json::parse(b), e));
    EXPECT_FALSE(e.empty());
  }
}

TEST(Textures, SizeIsCheckedFromTheHeaderBeforeDecoding) {
  struct Case {
    uint32_t w, h;
  } refused[] = {{8192, 8192}, {4097, 1}, {1, 4097}, {100000, 100000}};
  // Decoded to RGBA, 8192 x 8192 would take 256 MiB, which is why the declared size has to be
  // refused first. The 4097 cases exceed the cap by one on a single side, so width and height must
  // each be tested.
  for (const Case& c : refused) {
    std::string err;
    EXPECT_FALSE(Texture::FromPng(test::PngDeclaring(c.w, c.h), &err)) << c.w << "x" << c.h;
    EXPECT_NE(err.find("out of range (at most 4096 a side)"), std::string::npos) << err;
  }
  // Within the cap, a header without pixels is refused by the decoder instead.
  std::string err;
  // Here the side is exactly at the cap, so the failure has to come with some other message.
  EXPECT_FALSE(Texture::FromPng(test::PngDeclaring(4096, 2), &err));
  EXPECT_EQ(err.find("out of range"), std::string::npos) << err;
  EXPECT_FALSE(Texture::FromPng("not a png", &err));

  const auto path = (std::filesystem::temp_directory_path() / "tt_texture_cap.png").string();
  // One row of 4096 RGBA pixels: a real image at the largest width, kept small by its height of 1.
  std::vector<uint8_t> row(4096 * 4, 200);
  ASSERT_TRUE(WritePng(path, row.data(), 4096, 1));
  auto wide = Texture::FromPng(*Files::ReadFile(path), &err);
  ASSERT_TRUE(wide) << err;
  EXPECT_EQ(wide->width(), Texture::kMaxSize);
  std::filesystem::remove(path);
}

TEST(Materials, AssetReferencesStayUnderTheAssetRoot) {
  // Accepted references come out relative to the asset root, with a leading Assets/AAAssets/
  // removed. The name ..x is allowed because only a whole path segment of two dots climbs a
  // directory; a plain search for two dots would refuse it.
  struct Case {
    const char* ref;
    const char* path;  // null: rejected
  } cases[] = {{"Materials/2.mat", "Materials/2.mat"},
               {"Assets/AAAssets/Materials/2.mat", "Materials/2.mat"},
               {"Materials/..x/a.mat", "Materials/..x/a.mat"},
               {"../secret.mat", nullptr},
               {"Materials/../../etc/passwd", nullptr},
               {"/etc/passwd", nullptr},
               {"Materials\\2.mat", nullptr},
               {"C:/x.mat", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    std::string out;
    EXPECT_EQ(ResolveAssetPath(c.ref, out), c.path != nullptr);
    // The resolved path is compared only for accepted references; what a refusal leaves in it is
    // not checked.
    if (c.path) {
      EXPECT_EQ(out, c.path);
    }
  }
}

// Cases on this fixture open no window, so they check scene objects, assets and fonts without a GL
// context.
class RenderSceneTest : public EngineTest {};

TEST_F(RenderSceneTest, MaterialFilesLoadOncePerPath) {
  auto dir = std::filesystem::temp_directory_path() / "tt_render_assets";
  std::filesystem::create_directories(dir / "Materials");
  ASSERT_TRUE(Files::WriteFileAtomic((dir / "Materials/8.mat").string(), R"({"shader":"Lit","color":"#E84A3C"})"));
  // The text stops after the key, so the JSON parser itself fails. LoadAsset must turn that into a
  // logged error and a null result.
  ASSERT_TRUE(Files::WriteFileAtomic((dir / "Materials/bad.mat").string(), R"({"shader":)"));
  // References resolve below this directory, so it has to be set before the first LoadAsset.
  Files::SetAssetRoot(dir.string());
  auto a = Material::LoadAsset("Assets/AAAssets/Materials/8.mat");
  ASSERT_TRUE(a);
  // Both spellings resolve to Materials/8.mat, so the second call must return the very same
  // object, not an equal copy.
  EXPECT_EQ(a, Material::LoadAsset("Materials/8.mat"));
  EXPECT_NEAR(a->color.r, 0xE8 / 255.0f, 1e-3f);
  EXPECT_FALSE(Material::LoadAsset("Materials/bad.mat"));
  EXPECT_TRUE(log.Contains("bad material", LogLevel::Error));
  EXPECT_FALSE(Material::LoadAsset("Materials/missing.mat"));
  // This path leads back to a file that exists, yet it leaves the root on the way and is refused
  // for that.
  EXPECT_FALSE(Material::LoadAsset("../tt_render_assets/Materials/8.mat"));
}

TEST_F(RenderSceneTest, PropertyBlockOverridesOneRendererOnly) {
  auto shared = std::make_shared<Material>(ShaderKind::Lit);
  shared->SetFloat("_Fill", 1);
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  // The renderer's setter writes to its property block, which is why neither the shared material
  // nor the other renderer sees 0.3.
  a->SetFloat("_Fill", 0.3f);
  float v = 0;
  EXPECT_TRUE(a->propertyBlock().TryGetFloat("_Fill", v));
  EXPECT_FLOAT_EQ(v, 0.3f);
  EXPECT_FALSE(b->propertyBlock().Has("_Fill"));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Fill"), 1);
  // material() gives a renderer its own copy; the shared one stays.
  b->material()->SetFloat("_Fill", 0.5f);
  EXPECT_NE(b->sharedMaterial(), shared);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Fill"), 1);
  EXPECT_EQ(a->sharedMaterial(), shared);

  // Tweens write these every frame: an existing name must not allocate.
  a->SetColor(Color{1, 1, 1, 1});
  // Counting starts once each name has been written, because a first write may have to add an
  // entry. The loop below only overwrites values.
  test::AllocationCounter allocs;
  for (int i = 0; i < 100; ++i) {
    a->SetFloat("_Fill", i * 0.01f);
    shared->SetFloat("_Fill", i * 0.01f);
    a->SetColor(Color{1, 0, 0, 1});
  }
  EXPECT_EQ(allocs.count(), 0);
}

// ---- templates ----

TEST_F(RenderSceneTest, TemplateComponentsFromJson) {
  // The factories below are looked up by type name, so the render components must be linked in
  // before the first lookup.
  LinkRenderComponents();
  GameObject* go = GameObject::Create("ball");
  std::string err;
  // Builds the component named by the JSON's type on the one object go. It clears err first, so a
  // message found afterwards belongs to this call, and it returns null for an unknown type as
  // EXPECT_TRUE doesn't stop the test.
  auto make = [&](const char* json) {
    auto p = nlohmann::json::parse(json);
    const auto* f = ComponentRegistry::Find(p["type"].get<std::string>());
    EXPECT_TRUE(f) << json;
    err.clear();
    return f ? (*f)(go, p, err) : nullptr;
  };
  EXPECT_TRUE(make(R"({"type":"Mesh","shape":"sphere","radius":0.4,"segments":20})")) << err;
  EXPECT_TRUE(make(R"({"type":"MeshRenderer","material":{"shader":"Lit","color":[1,0.5,0]}})")) << err;
  auto* mr = go->GetComponent<MeshRenderer>();
  ASSERT_TRUE(mr);
  // The renderer holds no mesh of its own here: drawMesh finds the one in the MeshFilter on the
  // same object.
  ASSERT_TRUE(mr->drawMesh());
  EXPECT_NEAR(mr->drawMesh()->boundsRadius(), 0.4f, 1e-4f);
  EXPECT_FLOAT_EQ(mr->sharedMaterial()->color.g, 0.5f);

  // Shapes, parts and inline materials with equal parameters are shared, so the
  // instances of a template draw as one batch.
  GameObject* other = GameObject::Create("other");
  auto sphere = nlohmann::json::parse(R"({"type":"Mesh","shape":"sphere","radius":0.4,"segments":20})");
  auto* f2 = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(other, sphere, err));
  // The pointers must be equal, not just the contents, since objects can only be batched when they
  // use the same mesh.
  EXPECT_EQ(f2->mesh, go->GetComponent<MeshFilter>()->mesh);
  EXPECT_TRUE(f2->mesh->sphere);
  auto inline_ = nlohmann::json::parse(R"({"type":"MeshRenderer","material":{"shader":"Lit","color":[1,0.5,0]}})");
  auto* r2 = static_cast<MeshRenderer*>((*ComponentRegistry::Find("MeshRenderer"))(other, inline_, err));
  EXPECT_EQ(r2->sharedMaterial(), mr->sharedMaterial());

  // A composed mesh: parts merged with their own placement.
  GameObject* house = GameObject::Create("house");
  auto parts = nlohmann::json::parse(R"({"type":"Mesh","parts":[
      {"shape":"box","size":[2,1,2]},
      {"shape":"cylinder","radius":0.2,"height":1,"position":[0,1,0]}]})");
  auto* composed = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(house, parts, err));
  ASSERT_TRUE(composed) << err;
  // A box has 6 faces of 4 corners, 24 vertices, so a larger count shows that the cylinder was
  // merged in.
  EXPECT_GT(composed->mesh->vertices.size(), 24u);
  EXPECT_FALSE(composed->mesh->sphere);
  auto* again = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(GameObject::Create("house2"), parts, err));
  // Sharing works for composed meshes too: the same list of parts gives the same object.
  EXPECT_EQ(again->mesh, composed->mesh);

  // A text takes a material of the Text shader (its outline, say), no other.
  EXPECT_TRUE(make(R"({"type":"TextMesh","text":"8","material":{"shader":"Text","floats":{"_OutlineWidth":0.05}}})")) << err;

  // New shapes, flat shading and part colours; distinct parameters never share.
  struct ShapeJson {
    const char* json;
    size_t vertices;  // 0: any
  } shapes[] = {
      {R"({"type":"Mesh","shape":"cone","radius":0.5,"radiusTop":0.2,"segments":4})", 0},
      {R"({"type":"Mesh","shape":"prism","size":[2,1,3],"ridge":0.5})", 0},
      {R"({"type":"Mesh","shape":"star","points":6,"radius":0.5,"innerRadius":0.3,"depth":0.1,"bulge":0})", 0},
      {R"({"type":"Mesh","shape":"lathe","profile":[[0,0],[0.5,0],[0.3,1],[0,1]],"segments":6})", 0},
      // 6 faces of 2 triangles, 3 corners each.
      {R"({"type":"Mesh","shape":"box","flat":true})", 36},
  };
  // Addresses identify meshes here. The MeshFilters keep their meshes alive, so an address can't
  // be reused by a later shape.
  std::set<Mesh*> seen;
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.json);
    GameObject* g = GameObject::Create("shape");
    auto* f = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(g, nlohmann::json::parse(c.json), err));
    ASSERT_TRUE(f) << err;
    EXPECT_FALSE(f->mesh->indices.empty());
    if (c.vertices) {
      EXPECT_EQ(f->mesh->vertices.size(), c.vertices);
    }
    EXPECT_TRUE(seen.insert(f->mesh.get()).second);
  }
  GameObject* thin = GameObject::Create("thin");
  // Differs from the first cone only in radiusTop, 0.1 against 0.2. If the sharing ignored that
  // parameter, this would return the mesh already in the set.
  auto* cone = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(
      thin, nlohmann::json::parse(R"({"type":"Mesh","shape":"cone","radius":0.5,"radiusTop":0.1,"segments":4})"), err));
  ASSERT_TRUE(cone);
  EXPECT_FALSE(seen.count(cone->mesh.get()));

  GameObject* painted = GameObject::Create("painted");
  auto coloured = nlohmann::json::parse(R"({"type":"Mesh","parts":[
      {"shape":"box","color":"#ff0000"}, {"shape":"box","position":[0,2,0]}]})");
  auto* pf = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(painted, coloured, err));
  ASSERT_TRUE(pf) << err;
  // Parts are merged in the order listed, so the first vertex belongs to the red box and the last
  // to the box without a colour, which stays white.
  EXPECT_EQ(pf->mesh->vertices.front().rgba, PackColor({1, 0, 0, 1}));
  EXPECT_EQ(pf->mesh->vertices.back().rgba, PackColor(Color::white()));
  GameObject* single = GameObject::Create("single");
  auto* sf = static_cast<MeshFilter*>((*ComponentRegistry::Find("Mesh"))(
      single, nlohmann::json::parse(R"({"type":"Mesh","shape":"box","color":[0,0,1]})"), err));
  ASSERT_TRUE(sf) << err;
  EXPECT_EQ(sf->mesh->vertices.front().rgba, PackColor({0, 0, 1, 1}));
  // The shared white box is untouched by the tinted copy.
  auto* plain = static_cast<MeshFilter*>(
      (*ComponentRegistry::Find("Mesh"))(GameObject::Create("plain"), nlohmann::json::parse(R"({"type":"Mesh","shape":"box"})"), err));
  // If the tint had been written into the shared box, this later user of the same shape would come
  // out blue.
  EXPECT_EQ(plain->mesh->vertices.front().rgba, PackColor(Color::white()));

  const char* bad[] = {R"({"type":"Mesh","shape":"teapot"})", R"({"type":"Mesh","radius":"big"})",
                       R"({"type":"Mesh","shape":"lathe","profile":[[0,0]]})",
                       R"({"type":"Mesh","shape":"lathe","profile":[[0,0],[1,"x"]]})",
                       R"({"type":"Mesh","parts":[{"shape":"box","color":"#12"}]})",
                       R"({"type":"MeshRenderer","material":{"shader":"nope"}})",
                       R"({"type":"TextMesh","text":"8","anchor":"Middle"})", R"({"type":"Light","color":"red"})",
                       R"({"type":"TextMesh","text":"8","material":{"shader":"Lit"}})"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(make(b));
    // make clears the message before each call, so a text here was written by this very refusal.
    EXPECT_FALSE(err.empty());
  }
}

// ---- text ----

TEST_F(RenderSceneTest, TextMeshRebuildsOnlyOnChangeAndHonoursAnchor) {
  if (!Font::Default()) GTEST_SKIP() << "no font installed";
  auto* t = GameObject::Create("label")->AddComponent<TextMesh>();
  t->setText("2048");
  t->characterSize = 1;
  t->fontSize = 10;  // one line = 1 world unit
  t->anchor = TextAnchor::LowerLeft;
  Mesh* m = t->drawMesh();
  ASSERT_TRUE(m);
  // Four digits with one quad of 4 corners each.
  EXPECT_EQ(m->vertices.size(), 16u);
  float minX = 1e9f, minY = 1e9f, maxY = -1e9f;
  for (auto& v : m->vertices) {
    minX = std::min(minX, v.px);
    minY = std::min(minY, v.py);
    maxY = std::max(maxY, v.py);
  }
  // The block starts at the origin; each glyph's cell reaches its distance
  // field's margin beyond it.
  const float margin = Font::kDistanceSpread / Font::Default()->lineHeight();
  EXPECT_NEAR(minX, -margin, 1e-4f);
  // The vertical bounds are loose because how far digits reach within the line depends on the
  // installed font.
  EXPECT_NEAR(minY, -margin, 0.3f);
  EXPECT_NEAR(maxY, 1 + margin, 0.3f);

  int builds = t->rebuildCount();
  // The mesh was built by the call above, so these ten calls must notice that nothing has changed
  // and return it as it is.
  test::AllocationCounter allocs;
  for (int i = 0; i < 10; ++i) t->drawMesh();
  EXPECT_EQ(allocs.count(), 0);
  EXPECT_EQ(t->rebuildCount(), builds);

  // The anchor is a plain field with no setter to announce the change, so drawMesh has to detect
  // it by itself.
  t->anchor = TextAnchor::MiddleCenter;
  t->drawMesh();
  EXPECT_EQ(t->rebuildCount(), builds + 1);
  float cx = 0;
  // Reads the mesh through the pointer taken before the rebuild, which relies on the label
  // refilling the same Mesh object.
  for (auto& v : m->vertices) cx += v.px;
  EXPECT_NEAR(cx / m->vertices.size(), 0, 0.1f);
}

TEST_F(RenderSceneTest, CjkGlyphsComeFromTheDefaultFont) {
  Font* f = Font::Default();
  if (!f) GTEST_SKIP() << "no font installed";
  if (Font::FindDefaultPath().find("wqy") == std::string::npos) GTEST_SKIP() << "CJK font not installed";
  const Glyph& g = f->Get(0x5E7F);  // 广
  EXPECT_GT(g.width, 0);
  EXPECT_GT(g.advance, 0);
  const Glyph& same = f->Get(0x5E7F);
  // Equal addresses show that the second request was answered from the glyphs already made.
  EXPECT_EQ(&g, &same);
  // Its pixels landed in the atlas.
  const auto& px = f->atlas()->pixels();
  int lit = 0;
  // The glyph's texture coordinates times the atlas side of 2048 give its pixel rectangle; the
  // atlas holds one byte a pixel.
  for (int y = int(g.v0 * 2048); y < int(g.v1 * 2048); ++y)
    for (int x = int(g.u0 * 2048); x < int(g.u1 * 2048); ++x) lit += px[size_t(y) * 2048 + x] > 128;
  EXPECT_GT(lit, 50);
}

TEST_F(RenderSceneTest, DistanceGlyphsKeepTheAdvanceAndCarryTheirFieldsMargin) {
  Font* f = Font::Default();
  if (!f) GTEST_SKIP() << "no font installed";
  const Glyph coverage = f->Get('8');
  const Glyph& g = f->GetDistance('8');
  EXPECT_EQ(g.advance, coverage.advance);  // texts lay out alike in both atlases
  EXPECT_EQ(g.pad, float(Font::kDistanceSpread));
  // The cell is the coverage glyph widened by the margin on both sides; 2 pixels are allowed for
  // rounding.
  EXPECT_NEAR(g.width, coverage.width + 2 * g.pad, 2);
  // The cell's corner lies beyond the field's reach: fully outside.
  const auto& tex = *f->distanceAtlas();
  // Adding a half rounds to the nearest pixel, so a product that comes out as 11.9999 gives 12 and
  // not 11.
  const int x = int(g.u0 * float(tex.width()) + 0.5f), y = int(g.v0 * float(tex.height()) + 0.5f);
  EXPECT_EQ(tex.pixels()[size_t(y) * size_t(tex.width()) + size_t(x)], 0);
  // The field stores the outline at 127.5, so a value above 128 lies inside the glyph.
  int inside = 0;
  for (int yy = y; yy < y + int(g.height); ++yy)
    for (int xx = x; xx < x + int(g.width); ++xx) inside += tex.pixels()[size_t(yy) * size_t(tex.width()) + size_t(xx)] > 128;
  EXPECT_GT(inside, 100);
}

TEST(Utf8, DecodesAndReplacesInvalidBytes) {
  // Sequences of 1, 3, 4 and 1 bytes, so the index moves 0, 1, 4, 8, 9. The last byte announces a
  // second one that the string doesn't have.
  std::string s = "a\xE4\xB8\xAD\xF0\x9F\x8E\x88\xC3";
  size_t i = 0;
  EXPECT_EQ(NextCodepoint(s, i), 'a');
  EXPECT_EQ(NextCodepoint(s, i), 0x4E2Du);
  EXPECT_EQ(NextCodepoint(s, i), 0x1F388u);
  EXPECT_EQ(NextCodepoint(s, i), 0xFFFDu);  // truncated sequence
  // The broken sequence must still advance the index, or a loop over the string would never end.
  EXPECT_EQ(i, s.size());
}

// ---- headless ----

TEST_F(RenderSceneTest, HeadlessUsesTheNullRenderer) {
  // No window was opened, so Start reports false and the null renderer takes the frames. The scene
  // still has to build and run.
  EXPECT_FALSE(Render::Start());
  EXPECT_FALSE(Render::IsGL());
  DemoScene::Build(5);
  RunFrames(3);
  EXPECT_FALSE(Render::SaveScreenshot((std::filesystem::temp_directory_path() / "tt_null.png").string()));
  EXPECT_TRUE(log.Contains("no window", LogLevel::Warning));
}

// ---- GL, under a display ----

class GLRenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WindowOptions o;
    o.hidden = true;
    o.targetFps = 0;
    // Skipping here also skips the test body, so the cases below can assume an open window and a
    // working GL renderer.
    if (!Platform::Open(o)) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!Render::Start()) GTEST_SKIP() << "no usable OpenGL";
  }
  // Pixel at a design point (origin bottom-left), from a top-down RGBA image.
  static Color At(const std::vector<uint8_t>& img, int w, int h, Vector2 design) {
    // The design point is scaled and moved past the letterbox bars, then flipped because the rows
    // start at the top: with h = 960, yUp = 0 is row 959. The point must lie on the screen, as the
    // index isn't checked.
    Letterbox b = Platform::letterbox();
    int x = b.x + int(design.x * b.scale), yUp = b.y + int(design.y * b.scale);
    int y = h - 1 - yUp;
    const uint8_t* p = img.data() + (size_t(y) * w + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  // Sums the channel differences without alpha, so the result runs from 0 for equal colours to 3
  // for black against white.
  static float Dist(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }
};

TEST_F(GLRenderTest, ScreenshotOfLitSpheresIsARealFrame) {
  DemoScene scene = DemoScene::Build(40);
  RunFrames(2);
  auto path = (std::filesystem::temp_directory_path() / "tt_render_test.png").string();
  ASSERT_TRUE(Render::SaveScreenshot(path));
  auto bytes = Files::ReadFile(path);
  ASSERT_TRUE(bytes);
  std::string err;
  auto img = Texture::FromPng(*bytes, &err);
  ASSERT_TRUE(img) << err;
  Letterbox box = Platform::letterbox();
  // The picture covers the whole drawable, letterbox bars included, and not just the design area.
  EXPECT_EQ(img->width(), box.drawableWidth);
  EXPECT_EQ(img->height(), box.drawableHeight);
  // Many distinct colours (shading, several ball colours), not a cleared screen.
  std::set<uint32_t> colours;
  const auto& px = img->pixels();
  // Samples each seventh pixel and keeps the top 5 bits of a channel, so tiny differences don't
  // count as new colours: 200 and 207 both become 25.
  for (size_t i = 0; i < px.size(); i += 4 * 7) colours.insert(uint32_t(px[i] >> 3) << 10 | uint32_t(px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
  EXPECT_GT(colours.size(), 200u);

  std::vector<uint8_t> rgba;
  int w, h;
  ASSERT_TRUE(Render::ReadPixels(rgba, w, h));
  // A lit sphere is brighter towards the light than on its far side.
  Camera* cam = scene.mainCamera;
  Vector3 c = scene.balls[5]->transform()->position();
  // Both points lie 0.2 in front of the ball's centre, one shifted up and left, the other down and
  // right, so they compare two sides of the face turned to the camera.
  Vector3 lit = cam->WorldToScreenPoint(c + Vector3{-0.25f, 0.25f, -0.2f});
  Vector3 dark = cam->WorldToScreenPoint(c + Vector3{0.25f, -0.25f, -0.2f});
  Color a = At(rgba, w, h, {lit.x, lit.y}), b = At(rgba, w, h, {dark.x, dark.y});
  EXPECT_GT(a.r + a.g + a.b, b.r + b.g + b.b);
  // At most one draw for each of the 40 balls and 40 labels plus 10 for the rest, which makes 90.
  EXPECT_LE(Render::stats().drawCalls, 40 * 2 + 10);
}

TEST_F(GLRenderTest, LayersCamerasAndPropertyBlocksShowInPixels) {
  DemoScene scene = DemoScene::Build(11, false);
  // Even a camera that takes every layer never draws HideUI.
  scene.mainCamera->cullingMask = Layers::Everything & ~(1u << Layers::Effect3D);
  RunFrames(1);
  Render::RenderNow();
  std::vector<uint8_t> img;
  int w, h;
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  Camera* cam = scene.mainCamera;
  auto screen = [&](MeshRenderer* r) {
    Vector3 s = cam->WorldToScreenPoint(r->transform()->position());
    return Vector2{s.x, s.y};
  };
  // At this point the picture must differ clearly from pure red.
  EXPECT_GT(Dist(At(img, w, h, screen(scene.hiddenBall)), Color{1, 0, 0, 1}), 0.5f);
  // The effect ball sits behind the wall, yet the effect camera's depth clear shows it.
  Color fx = At(img, w, h, screen(scene.effectBall));
  // Three full channels add up to 3, so a sum above 2 is a bright ball and not the wall in front
  // of it.
  EXPECT_GT(fx.r + fx.g + fx.b, 2.0f);
  // Letterbox bars are black: a 540 x 960 window has none, so resize to get them.
  Platform::SetWindowSize(700, 960);
  Render::RenderNow();
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  // A window manager may refuse the new size, so the bars are checked only if the drawable really
  // became wider. The pixel is taken 5 from the left edge at half height.
  if (w > 600) {
    const uint8_t* p = img.data() + (size_t(h / 2) * w + 5) * 4;
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
  }
  Platform::SetWindowSize(540, 960);

  // A property block colour on one ball changes that ball only.
  MeshRenderer* a = scene.balls[3];
  MeshRenderer* b = scene.balls[4];
  // With one material for both balls, a colour written to the material instead of the block would
  // change ball b as well.
  b->setSharedMaterial(a->sharedMaterial());
  Render::RenderNow();
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  Color before = At(img, w, h, screen(b));
  a->SetColor(Color{0.1f, 0.9f, 0.1f, 1});
  Render::RenderNow();
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  Color ca = At(img, w, h, screen(a)), cb = At(img, w, h, screen(b));
  EXPECT_GT(ca.g, ca.r + 0.2f);
  EXPECT_LT(Dist(cb, before), 0.05f);
}

// A lit sphere with a plate through it, seen by a near camera.
struct SphereScene {
  Camera* camera;
  // Neither pointer is owned: the objects belong to the scene and outlive this struct.
  MeshRenderer* sphere;
  SphereScene() {
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->setLocalPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 42;
    camera->backgroundColor = Color{0.1f, 0.1f, 0.15f, 1};
    GameObject* light = GameObject::Create("Light");
    light->transform()->setLocalEulerAngles({40, 25, 0});
    light->AddComponent<Light>();
    auto add = [](const char* name, std::shared_ptr<Mesh> mesh, Color c, Vector3 pos) {
      GameObject* go = GameObject::Create(name);
      go->transform()->setLocalPosition(pos);
      go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
      auto* r = go->AddComponent<MeshRenderer>();
      auto m = std::make_shared<Material>(ShaderKind::Lit, c);
      m->smoothness = 0.8f;
      r->setSharedMaterial(m);
      return r;
    };
    sphere = add("Sphere", Shapes::Sphere(1.0f), Color{0.9f, 0.3f, 0.2f, 1}, {0, 0, 0});
    // A plate through the sphere: the surface hides it near the middle, it shows
    // where the surface curves back behind it.
    add("Plate", Shapes::Box({1.0f, 0.5f, 0.05f}), Color{0.2f, 0.7f, 0.9f, 1}, {0.8f, 0.1f, -0.6f});
  }
};

TEST_F(GLRenderTest, SphereImpostorsMatchTheirMeshesOutlineShadingAndDepth) {
  SphereScene scene;
  std::vector<uint8_t> exact, mesh;
  int w, h;
  Render::RenderNow();
  // Confirms that the first picture really uses the impostor; otherwise the comparison would set
  // the mesh against itself.
  EXPECT_EQ(Render::stats().spheres, 1);
  ASSERT_TRUE(Render::ReadPixels(exact, w, h));
  // A scale a hair off even: the same sphere from its triangles.
  scene.sphere->transform()->setLocalScale({1, 1.004f, 1});
  Render::RenderNow();
  EXPECT_EQ(Render::stats().spheres, 0);
  ASSERT_TRUE(Render::ReadPixels(mesh, w, h));
  // Over the sphere's square on screen, plate included, the pictures agree but
  // for the outline's last pixel and the facets' shading.
  const Vector3 lo = scene.camera->WorldToScreenPoint({-1.2f, -1.2f, 0}), hi = scene.camera->WorldToScreenPoint({1.2f, 1.2f, 0});
  int differ = 0, total = 0, ball = 0;
  for (float y = lo.y; y < hi.y; y += 2)
    for (float x = lo.x; x < hi.x; x += 2) {
      Color a = At(exact, w, h, {x, y}), b = At(mesh, w, h, {x, y});
      ++total;
      differ += Dist(a, b) > 0.15f;
      // Counts pixels in the sphere's red, so that two empty pictures can't pass as a match.
      ball += a.r > 0.5f && a.b < 0.4f;
    }
  // A disc of radius 1 fills pi / 5.76, about 55 %, of the 2.4 x 2.4 square. The plate covers part
  // of it, so a third is a cautious minimum.
  EXPECT_GT(ball, total / 3);
  EXPECT_LT(differ, total / 50);
}

TEST_F(GLRenderTest, OutlinedTextsDrawTheirRingAroundTheFace) {
  if (!Font::Default()) GTEST_SKIP() << "no font installed";
  GameObject* cam = GameObject::Create("Camera");
  cam->transform()->setLocalPosition({0, 0, -10});
  Camera* camera = cam->AddComponent<Camera>();
  // Mid grey is far from both the white face and the blue ring, so the two counts below can't pick
  // up background.
  camera->backgroundColor = Color{0.5f, 0.5f, 0.5f, 1};
  auto* text = GameObject::Create("Label")->AddComponent<TextMesh>();
  text->setText("8");
  text->fontSize = 10;
  text->characterSize = 3;
  auto outlined = std::make_shared<Material>(ShaderKind::Text);
  outlined->SetFloat("_OutlineWidth", 0.06f);
  outlined->properties.SetColor("_OutlineColor", Color{0, 0, 1, 1});
  // Renders one frame and returns how many pixels are nearly white, the face, and how many are
  // nearly pure blue, the ring.
  auto count = [&] {
    Render::RenderNow();
    std::vector<uint8_t> img;
    int w, h;
    EXPECT_TRUE(Render::ReadPixels(img, w, h));
    std::pair<int, int> faceAndRing{0, 0};
    for (size_t i = 0; i < img.size(); i += 4) {
      faceAndRing.first += img[i] > 230 && img[i + 1] > 230 && img[i + 2] > 230;
      faceAndRing.second += img[i] < 60 && img[i + 1] < 60 && img[i + 2] > 200;
    }
    return faceAndRing;
  };
  // Taken before the outlined material is set, as the reference for the size of the face.
  const auto plain = count();
  text->setSharedMaterial(outlined);
  const auto ringed = count();
  EXPECT_GT(plain.first, 500);
  EXPECT_EQ(plain.second, 0);
  // The ring must grow outwards from the glyph: the face may change by at most 5 %.
  EXPECT_NEAR(ringed.first, plain.first, plain.first / 20);  // the face keeps its edge
  EXPECT_GT(ringed.second, plain.first / 4);

  // A text faded out leaves nothing behind, ring or edge, with or without an outline.
  text->color = Color{1, 1, 1, 0};
  for (auto material : {outlined, std::make_shared<Material>(ShaderKind::Text)}) {
    text->setSharedMaterial(material);
    Render::RenderNow();
    std::vector<uint8_t> img;
    int w, h;
    ASSERT_TRUE(Render::ReadPixels(img, w, h));
    int touched = 0;
    // The background of 0.5 is stored near 128. A trace of the white face would raise red and
    // blue, and one of the blue ring would lower red and raise blue, so these two channels reveal
    // either.
    for (size_t i = 0; i < img.size(); i += 4) touched += std::abs(img[i] - 128) > 3 || std::abs(img[i + 2] - 128) > 3;
    EXPECT_EQ(touched, 0);
  }
}

TEST_F(GLRenderTest, ClosingTheWindowFallsBackToNullAndReopeningRestoresGL) {
  DemoScene::Build(3);
  RunFrames(1);
  // The scene stays alive while its context goes away, so its meshes hold GL objects that no
  // longer exist.
  Platform::Close();
  EXPECT_FALSE(Render::IsGL());
  RunFrames(2);  // draws nothing, touches no dead context
  EXPECT_FALSE(Render::SaveScreenshot((std::filesystem::temp_directory_path() / "tt_closed.png").string()));
  WindowOptions o;
  o.hidden = true;
  o.targetFps = 0;
  // A new window brings a new GL context, and Start has to be called again to leave the null
  // renderer.
  ASSERT_TRUE(Platform::Open(o));
  EXPECT_TRUE(Render::Start());
  RunFrames(1);  // meshes of the old context upload again
  EXPECT_GT(Render::stats().meshUploads, 0);
  // With 3 balls the sum is 6 + 4 + 1 = 11; a change to the demo scene's frame or extra objects
  // changes it.
  EXPECT_EQ(Render::stats().objects, 3 * 2 + 4 + 1);  // balls and labels, frame, effect ball
}

TEST_F(GLRenderTest, WarmFramesAllocateNothing) {
  DemoScene::Build(150);
  // The first frames upload meshes and glyphs and let the buffers grow, so they are kept out of
  // the count.
  for (int i = 0; i < 3; ++i) Render::RenderNow();
  // Draws go by batch (a material and mesh, or all labels), not by object.
  EXPECT_GT(Render::stats().objects, 300);
  EXPECT_LT(Render::stats().drawCalls, 30);
  test::AllocationCounter allocs;
  for (int i = 0; i < 5; ++i) Render::RenderNow();
  EXPECT_EQ(allocs.count(), 0);
  // Upload counters don't add up over frames: the warm-up had to upload, yet a warm frame must
  // report 0.
  EXPECT_EQ(Render::stats().meshUploads, 0);
  EXPECT_EQ(Render::stats().textureUploads, 0);
}

}  // namespace
}  // namespace tt
