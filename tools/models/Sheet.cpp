/*
 * Renders the described models in a hidden window and writes the pictures as one PNG.
 * DrawContactSheet opens a Studio, lets SheetMaker run its scenes, and trims and saves the result.
 * A scene places instances, aims a camera, measures where they land, adds a caption, and calls
 * Shoot, which reads the pixels and destroys the scene's objects; Layout then puts the tile on the
 * sheet. That order matters: measuring uses the camera as it stands, and the objects are gone
 * after the shot. The camera and light persist, so each scene must set them again.
 */
#include "tools/models/Sheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/Files.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/Render.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layers.h"
#include "tools/models/Build.h"

namespace tt::models {

namespace {

constexpr int kSheetWidth = 2160;
constexpr int kGap = 12;
// DrawContactSheet also compares against this colour to find the empty rows at the bottom.
const Color kSheetBack = Color::FromHex(0x2B2D42);

// Tightly packed RGBA, four bytes a pixel, rows from the top. At does no range check, so callers
// must stay inside w and h.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Image() = default;
  Image(int width, int height, Color fill = kSheetBack) : w(width), h(height), px(size_t(width) * height * 4) {
    const uint8_t c[4] = {uint8_t(fill.r * 255), uint8_t(fill.g * 255), uint8_t(fill.b * 255), 255};
    for (size_t i = 0; i < px.size(); i += 4) std::copy_n(c, 4, px.data() + i);
  }
  uint8_t* At(int x, int y) { return px.data() + (size_t(y) * w + x) * 4; }
  const uint8_t* At(int x, int y) const { return px.data() + (size_t(y) * w + x) * 4; }
};

// A 2 x 2 box filter: what a window of half the size shows.
Image Half(const Image& s) {
  // Integer division drops an odd last row or column. The + 2 below rounds to nearest: 10, 10, 11,
  // 11 sum to 42, and 44 / 4 gives 11.
  Image d(s.w / 2, s.h / 2);
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x)
      for (int c = 0; c < 4; ++c)
        d.At(x, y)[c] = uint8_t((s.At(2 * x, 2 * y)[c] + s.At(2 * x + 1, 2 * y)[c] + s.At(2 * x, 2 * y + 1)[c] +
                                 s.At(2 * x + 1, 2 * y + 1)[c] + 2) /
                                4);
  return d;
}

// Clips at the right and bottom edges and skips rows above the top, but x0 must not be negative.
// Pixels are copied as they are, without blending.
void Blit(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.h && y0 + y < dst.h; ++y)
    if (y0 + y >= 0 && x0 < dst.w)
      std::copy_n(src.At(0, y), size_t(std::min(src.w, dst.w - x0)) * 4, dst.At(x0, y0 + y));
}

std::string PrefabKey(const std::string& path) { return "Assets/AAAssets/Prefabs/" + path + ".prefab"; }

// Screen rectangle in framebuffer pixels, rows from the top.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Walks up the parents; root counts as below itself, so renderers on the root object are found
// too.
bool Below(Transform* t, Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// The rows of the Balls table: value -> the ball's scale on the board.
std::map<int, float> BallScales() {
  std::map<int, float> out;
  auto text = Files::ReadAsset("DataTables/Tables/Balls.txt");
  // Without the table the map is empty, and its users fall back to a scale of 1.
  if (!text) return out;
  std::istringstream in(*text);
  std::string line;
  std::getline(in, line);  // header: ID|Value|Scale|...
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    std::string cell;
    while (std::getline(ls, cell, '|')) f.push_back(cell);
    // Short rows are skipped. If a value occurs twice, the later row wins.
    if (f.size() > 2) out[std::atoi(f[1].c_str())] = float(std::atof(f[2].c_str()));
  }
  return out;
}

// Owns the window, the lasting light and cameras, and the list of objects in the current shot.
// Open must succeed before anything else is used.
class Studio {
 public:
  bool Open(std::string& error) {
    WindowOptions w;
    w.title = "Tumble Town models";
    w.width = Screen::width;
    w.height = Screen::height;
    w.hidden = true;
    w.targetFps = 0;
    w.resizable = false;
    if (!Platform::Open(w) || !Render::Start()) {
      error = "no display or no usable OpenGL (run under xvfb-run)";
      return false;
    }
    Letterbox box = Platform::letterbox();
    // ScreenRect, Label and Shoot treat design units as framebuffer pixels, which holds only when
    // the picture fills exactly this size.
    if (box.width != Screen::width || box.height != Screen::height) {
      error = "the hidden window is not 1080 x 1920 (give Xvfb a screen of at least that size)";
      return false;
    }
    // The board's light, as the game's start scene sets it.
    GameObject* light = GameObject::Create("Sheet Light");
    light_ = light->transform();
    auto* l = light->AddComponent<Light>();
    l->color = Color::FromHex(0xFFF6EA);
    l->intensity = 0.9f;
    GameObject* cam = GameObject::Create("Sheet Camera");
    camera_ = cam->AddComponent<Camera>();
    // Captions live on the Chain layer. Leaving it out here and showing nothing else in the label
    // camera keeps them apart from the models.
    camera_->cullingMask = Layers::Everything & ~(1u << Layers::UI) & ~(1u << Layers::Chain);
    GameObject* labels = GameObject::Create("Label Camera");
    labels->transform()->setLocalPosition({0, 0, -100});
    auto* lc = labels->AddComponent<Camera>();
    lc->orthographic = true;
    // Half the screen height makes one world unit one pixel, which Label relies on.
    lc->orthographicSize = Screen::height * 0.5f;
    lc->depth = 10;
    // Clearing depth alone keeps the picture underneath while no model can hide a caption.
    lc->clearFlags = CameraClear::Depth;
    lc->cullingMask = 1u << Layers::Chain;
    open_ = true;
    return true;
  }

  void Close() {
    // open_ is set only at the end of a successful Open, so closing twice or after a failure does
    // nothing. The shot is cleared while the renderer is still running.
    if (!open_) return;
    Clear();
    Render::Stop();
    Platform::Close();
    open_ = false;
  }

  // The town camera: orthographic, looking down at 45 degrees from -x, -z.
  void TownCamera(Vector3 target, float orthographicSize) {
    // The town scene has no light of its own yet: one from the camera's left, so
    // both walls it sees are lit, the -z ones more.
    light_->setLocalEulerAngles({50, 30, 0});
    camera_->orthographic = true;
    camera_->orthographicSize = orthographicSize;
    camera_->nearClipPlane = 1;
    camera_->farClipPlane = 300;
    camera_->backgroundColor = Color::FromHex(0x9CD3E6);
    Transform* t = camera_->transform();
    t->setLocalEulerAngles({45, 45, 0});
    // Steps back 100 units along the view, well between the clip planes at 1 and 300. In an
    // orthographic view this distance does not change the size of anything.
    t->setLocalPosition(target - t->forward() * 100);
  }
  // The board camera, its vertical field of view narrowed to magnify.
  void BoardCamera(Vector2 center, float fieldOfView) {
    light_->setLocalEulerAngles({50, -30, 0});  // the start scene's light
    camera_->orthographic = false;
    camera_->fieldOfView = fieldOfView;
    camera_->nearClipPlane = 0.3f;
    camera_->farClipPlane = 1000;
    camera_->backgroundColor = Color::FromHex(0x5C61CC);
    camera_->transform()->setLocalEulerAngles({0, 0, 0});
    camera_->transform()->setLocalPosition({center.x, center.y, -30});
  }

  // A successful instance joins the shot, so callers must not destroy it themselves. Null means
  // failure, with the reason in error.
  GameObject* Instance(const std::string& prefab, std::string& error) {
    auto tpl = Assets::GetTemplate(PrefabKey(prefab), error);
    GameObject* g = tpl ? tpl->Instantiate(error) : nullptr;
    if (g) shot_.push_back(g);
    return g;
  }
  GameObject* Track(GameObject* g) {
    shot_.push_back(g);
    return g;
  }

  // A caption at a framebuffer point (rows from the top), white on a dark shadow.
  void Label(const std::string& text, int x, int y, int size = 26) {
    // The first pass is the shadow, two pixels right and down; the second is the white text,
    // nearer the camera and sorted above it.
    for (int k = 0; k < 2; ++k) {
      GameObject* g = Track(GameObject::Create("Label"));
      g->setLayer(Layers::Chain);
      float off = k == 0 ? 2.0f : 0.0f;
      // Turns a point counted from the top left into one around the screen's centre with y up. For
      // x = 24, y = 180 on 1080 x 1920 the text sits at -516, 780 and its shadow at -514, 778.
      g->transform()->setLocalPosition({x - Screen::width * 0.5f + off, Screen::height * 0.5f - y - off, float(-k)});
      auto* t = g->AddComponent<TextMesh>();
      t->setText(text);
      t->fontSize = 10;
      t->characterSize = float(size);
      t->anchor = TextAnchor::UpperLeft;
      t->alignment = TextAlignment::Left;
      t->color = k == 0 ? Color::FromHex(0x111111) : Color::white();
      t->sortingOrder = k;
    }
  }

  // Where the instance's vertices land on the screen, with a margin; empty (no
  // width) when it draws nothing.
  Rect ScreenRect(GameObject* root, int margin) const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Renderer* r : Renderer::All()) {
      if (!r->isActiveAndEnabled() || !Below(r->transform(), root->transform())) continue;
      Mesh* mesh = r->drawMesh();
      if (!mesh) continue;
      Matrix4 m = r->drawMatrix(1);
      for (const Vertex& v : mesh->vertices) {
        // Set up the camera before calling this. Screen points have y upwards, so it is flipped
        // below to count rows from the top.
        Vector3 s = camera_->WorldToScreenPoint(m.MultiplyPoint3x4({v.px, v.py, v.pz}));
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, Screen::height - s.y);
        y1 = std::max(y1, Screen::height - s.y);
      }
    }
    // The bounds are still inverted when no vertex was seen. Clamp never returns a width below 1,
    // so a width of 0 can only mean that nothing was drawn.
    if (x1 < x0) return {};
    Rect r{int(x0) - margin, int(y0) - margin, int(x1 - x0) + 2 * margin, int(y1 - y0) + 2 * margin};
    return Clamp(r);
  }
  // The position is limited first because the size limit depends on it: x = 1000 with w = 200
  // leaves 80 columns of 1080.
  static Rect Clamp(Rect r) {
    r.x = std::clamp(r.x, 0, Screen::width - 1);
    r.y = std::clamp(r.y, 0, Screen::height - 1);
    r.w = std::clamp(r.w, 1, Screen::width - r.x);
    r.h = std::clamp(r.h, 1, Screen::height - r.y);
    return r;
  }

  // Draws the shot, takes the rectangle and removes the shot's objects.
  bool Shoot(Rect r, Image& out, std::string& error) {
    Render::RenderNow();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    bool ok = Render::ReadPixels(rgba, w, h);
    // Runs before the result is tested, so the next shot starts empty even after a failed read.
    Clear();
    if (!ok || w < Screen::width || h < Screen::height) {
      error = "reading the frame failed";
      return false;
    }
    r = Clamp(r);
    out = Image(r.w, r.h);
    // The source offset uses w, the frame's real row length, which may exceed the design width.
    for (int y = 0; y < r.h; ++y) std::copy_n(rgba.data() + (size_t(r.y + y) * w + r.x) * 4, size_t(r.w) * 4, out.At(0, y));
    return true;
  }

  void Clear() {
    for (GameObject* g : shot_) GameObject::DestroyImmediate(g);
    shot_.clear();
  }

 private:
  // The camera and light are not in shot_, so they outlast Clear.
  Camera* camera_ = nullptr;
  Transform* light_ = nullptr;
  std::vector<GameObject*> shot_;
  bool open_ = false;
};

// Rows of tiles on the sheet, left to right.
class Layout {
 public:
  explicit Layout(Image& sheet) : sheet_(sheet) {}
  void Add(const Image& tile) {
    // Wraps only if the row already holds a tile. At x_ = 1644 a tile 600 wide would end at 2244,
    // past 2160, and starts a new row; one too wide for any row is clipped by Blit instead.
    if (x_ + tile.w > sheet_.w && x_ > kGap) NewRow();
    // The sheet must be tall enough before the copy, since Blit silently cuts off what lies below
    // it.
    Grow(y_ + tile.h + kGap);
    Blit(sheet_, tile, x_, y_);
    x_ += tile.w + kGap;
    rowH_ = std::max(rowH_, tile.h);
  }
  void NewRow() {
    y_ += rowH_ + kGap;
    x_ = kGap;
    rowH_ = 0;
  }

 private:
  void Grow(int height) {
    if (height <= sheet_.h) return;
    // The extra 512 rows spare a full copy for every new row of tiles.
    Image bigger(sheet_.w, height + 512);
    Blit(bigger, sheet_, 0, 0);
    sheet_ = std::move(bigger);
  }
  // Refers to the caller's image. Grow replaces its contents, not the object, so the caller sees
  // the grown sheet.
  Image& sheet_;
  int x_ = kGap, y_ = kGap, rowH_ = 0;
};

struct Placed {
  std::string path;
  // The anchor cell; a larger footprint extends from it towards higher i and j.
  int i, j;
};

// Two districts of the town: the first series around the town hall a new save
// starts with (one building being placed, the arrow over it, free cells marked),
// then the second series.
const std::vector<Placed> kFirstDistrict = {
    {"Builds/TownHall", -1, -1},   {"Builds/House_14004", 1, -1}, {"Builds/House_14002", -2, -1},
    {"Builds/House_14003", -1, 1}, {"Builds/House_14001", 1, 1},  {"Builds/House_14005", 2, 1}};
const std::vector<std::pair<int, int>> kFreeCells = {{-2, 1}, {3, 1}, {3, 0}, {3, -1}, {-1, -2}, {0, -2}, {2, 2}, {1, 2}};
const std::vector<Placed> kSecondDistrict = {
    {"Builds/House_14105", 0, 0}, {"Builds/House_14103", 3, 0}, {"Builds/House_14109", 3, 2},
    {"Builds/House_14101", 5, 0}, {"Builds/House_14106", 5, 2}, {"Builds/House_14110", 0, 3},
    {"Builds/House_14102", 1, 3}, {"Builds/House_14107", 1, 4}, {"Builds/House_14100", 3, 4},
    {"Builds/House_14104", 4, 4}, {"Builds/House_14108", 5, 4}, {"Builds/House_14111", 0, 5}};

// The placement the game uses: the midpoint of the buildable centres of the
// anchor cell and the far corner cell.
Vector3 BuildPosition(int i, int j, int w, int h) {
  auto centre = [](int ci, int cj) { return Vector3{ci * kCell + 0.3f, 0, cj * kCell - 0.3f}; };
  return (centre(i, j) + centre(i + w - 1, j + h - 1)) * 0.5f;
}

GameObject* Ground(Studio& s, Vector3 centre, float size) {
  GameObject* g = s.Track(GameObject::Create("Ground"));
  // Lowered by half its height so that the top lies at y = 0, where the buildings stand.
  g->transform()->setLocalPosition({centre.x, -0.5f, centre.z});
  g->AddComponent<MeshFilter>()->mesh = Shapes::Box({size, 1, size});
  auto* r = g->AddComponent<MeshRenderer>();
  auto m = Material::LoadAsset("Materials/Town/Grass.mat");
  // A plain green stands in when the grass material does not load, so the sheet can still be
  // drawn.
  r->setSharedMaterial(m ? m : std::make_shared<Material>(ShaderKind::Unlit, Color::FromHex(0x8CCB7A)));
  return g;
}

std::string Caption(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class SheetMaker {
 public:
  SheetMaker(const Library& lib, Studio& studio) : lib_(lib), s_(studio), sheet_(kSheetWidth, 64), layout_(sheet_) {
    // The pointers lead into lib.models, so the library must outlive this object and stay
    // unchanged. ModelLine refuses duplicate paths, so none is overwritten.
    for (const Model& m : lib.models) models_[m.path] = &m;
    scales_ = BallScales();
  }

  bool Make(std::string& error) {
    // The order here is the order on the sheet, and the first failure stops the rest.
    return Town(kFirstDistrict, true, error) && Town(kSecondDistrict, false, error) && Buildings(error) &&
           Board(error) && CloseUps(error);
  }
  Image& sheet() { return sheet_; }

 private:
  const Model* Find(const std::string& path) const {
    auto it = models_.find(path);
    return it == models_.end() ? nullptr : it->second;
  }

  GameObject* PlaceBuilding(const Model& m, int i, int j, std::string& error) {
    GameObject* g = s_.Instance(m.path, error);
    if (g) g->transform()->setLocalPosition(BuildPosition(i, j, m.footprintW, m.footprintH));
    return g;
  }

  // A district at the size a 540 x 960 phone shows the town: the town camera's
  // orthographic size of 10 on half the pixels is 20 on the design screen.
  bool Town(const std::vector<Placed>& district, bool placing, std::string& error) {
    Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    std::vector<GameObject*> placed;
    for (const Placed& p : district) {
      const Model* m = Find(p.path);
      // A building the library does not describe is left out, whereas one that fails to load ends
      // the whole sheet.
      if (!m) continue;
      GameObject* g = PlaceBuilding(*m, p.i, p.j, error);
      if (!g) return false;
      placed.push_back(g);
      // Grows the bounds by whole cells, from the anchor cell's low edge to the far cell's high
      // edge, so the camera aims at the middle of the ground used.
      lo = {std::min(lo.x, p.i * kCell - 1.2f), 0, std::min(lo.z, p.j * kCell - 1.2f)};
      hi = {std::max(hi.x, (p.i + m->footprintW) * kCell - 1.2f), 0, std::max(hi.z, (p.j + m->footprintH) * kCell - 1.2f)};
      if (placing && p.path == "Builds/House_14005") {
        // The arrow and the free cells are extras: if one cannot be loaded, the district is drawn
        // without it.
        if (GameObject* arrow = s_.Instance("Builds/Arrow", error)) {
          arrow->transform()->setLocalPosition(g->transform()->position() + Vector3{0, 1, 0});
          placed.push_back(arrow);
        }
      }
    }
    if (placed.empty()) return true;
    if (placing)
      for (auto [i, j] : kFreeCells)
        if (GameObject* cell = s_.Instance("Builds/FreeCell", error)) {
          cell->transform()->setLocalPosition({i * kCell + 0.3f, 0, j * kCell - 0.3f});
          placed.push_back(cell);
        }
    Vector3 centre = (lo + hi) * 0.5f;
    // Kept out of placed; otherwise this wide slab would stretch the crop over most of the screen.
    Ground(s_, centre, 60);
    s_.TownCamera(centre, 20);
    Rect r{0, 0, 0, 0};
    for (GameObject* g : placed) {
      Rect b = s_.ScreenRect(g, 24);
      if (r.w == 0) {
        r = b;
      } else {
        // The right and bottom edges must be taken before r.x and r.y move. With r at 100, 200
        // wide, and b at 50, 300 wide, x1 is 350 and the union is 50, 300 wide.
        int x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
        r.x = std::min(r.x, b.x);
        r.y = std::min(r.y, b.y);
        r.w = x1 - r.x;
        r.h = y1 - r.y;
      }
    }
    // Makes 50 rows of room for the caption above the buildings.
    r.y = std::max(0, r.y - 50);
    r.h += 50;
    r = Studio::Clamp(r);
    s_.Label(placing ? "Town at 540 x 960: first series, one being placed" : "Town at 540 x 960: second series",
             r.x + 12, r.y + 12);
    Image tile;
    if (!s_.Shoot(r, tile, error)) return false;
    layout_.Add(tile);
    return true;
  }

  // Each building (and the markers) alone at the phone's full 1080 x 1920 size.
  bool Buildings(std::string& error) {
    layout_.NewRow();
    for (const Model& m : lib_.models) {
      if (m.path.rfind("Builds/", 0) != 0) continue;
      GameObject* g = s_.Instance(m.path, error);
      if (!g) return false;
      if (m.path == "Builds/Arrow") g->transform()->setLocalPosition({0, 1, 0});
      Ground(s_, {}, 40);
      // A size of 10 shows 20 units over 1920 rows, or 96 pixels a unit, twice the scale of the
      // districts.
      s_.TownCamera({0, 1, 0}, 10);
      Rect r = s_.ScreenRect(g, 16);
      if (r.w == 0) return DrawsNothing(m, error);
      r.y -= 34;
      r.h += 34;
      // Keeps narrow models such as markers from cutting off their caption. Clamp follows because
      // the widening and the caption rows may pass the screen's edge.
      r.w = std::max(r.w, 200);
      r = Studio::Clamp(r);
      s_.Label(Caption(m.path) + FootprintText(m), r.x + 8, r.y + 6, 22);
      Image tile;
      if (!s_.Shoot(r, tile, error)) return false;
      layout_.Add(tile);
    }
    return true;
  }
  bool DrawsNothing(const Model& m, std::string& error) {
    // No Shoot follows on this path, so the shot's objects are removed here.
    s_.Clear();
    error = m.path + " draws nothing on the sheet";
    return false;
  }
  static std::string FootprintText(const Model& m) {
    if (m.footprintW == 0) return "";
    return " " + std::to_string(m.footprintW) + "x" + std::to_string(m.footprintH);
  }

  GameObject* Special(const std::string& path, int value, Vector3 at, std::string& error) {
    GameObject* g = s_.Instance(path, error);
    if (!g) return nullptr;
    // count comes first because operator[] would insert a scale of 0 for an unknown value.
    float scale = scales_.count(value) ? scales_[value] : 1.0f;
    g->transform()->setLocalPosition(at);
    g->transform()->setLocalScale({scale, scale, scale});
    // The rocket stands up when its model arrives.
    if (path == "Specials/Rocket") g->transform()->setLocalEulerAngles({-90, 0, 0});
    if (Transform* slot = g->transform()->Find("Model/Number")) {
      // A separate message string: a missing number label is tolerated and must not look like a
      // failure of the model.
      std::string e;
      auto tpl = Assets::GetTemplate(PrefabKey("BallNumber/ballNumber_" + std::to_string(value)), e);
      if (GameObject* label = tpl ? tpl->Instantiate(e) : nullptr) {
        label->transform()->SetParent(slot, false);
        // This sets the world rotation, so it has to follow SetParent; it keeps the number upright
        // under the turned rocket.
        label->transform()->setRotation(Quaternion::identity());  // its KeepUpright
      }
    }
    return g;
  }

  // Returns the models whose path starts with prefix, either the markers or the others, in library
  // order. Board and CloseUps both depend on that order.
  std::vector<const Model*> Group(const std::string& prefix, bool markers) const {
    std::vector<const Model*> out;
    for (const Model& m : lib_.models) {
      bool marker = m.path.find("/Marker") != std::string::npos;
      if (m.path.rfind(prefix, 0) == 0 && marker == markers) out.push_back(&m);
    }
    return out;
  }

  // The special balls, props and markers on the board at 540 x 960 (drawn at
  // 1080 x 1920 and halved, as a half-size window shows it).
  bool Board(std::string& error) {
    layout_.NewRow();
    // A level's board behind them (its own camera left out).
    std::string why;
    std::vector<GameObject*> roots;
    auto board = Assets::GetScene("Assets/AAAssets/Scenes/Maps/Scene_2.scene", why);
    // The board is only a backdrop: if it does not load, why is dropped and the balls appear on
    // the plain background.
    if (board && board->Instantiate(roots, why))
      for (GameObject* r : roots) {
        // The scene's own camera would draw as well, so it goes before the shot.
        if (r->name() == "Camera")
          GameObject::DestroyImmediate(r);
        else
          s_.Track(r);
      }
    // Each value twice over: a numbered ball for scale, then the specials, four
    // to a row.
    const int rowValues[] = {16, 512};
    auto specials = Group("Specials/", false);
    int slot = 0;
    for (int v : rowValues) {
      std::string e;
      // Slots fill four columns from the top left: slot 5 is column 1 of row 1, at x = -1.05, y =
      // 2.7.
      auto place = [&](int k) { return Vector3{-3.15f + 2.1f * float(k % 4), 4.6f - 1.9f * float(k / 4), 0}; };
      float sc = scales_.count(v) ? scales_[v] : 1.0f;
      if (GameObject* ball = s_.Instance("Balls/Ball_" + std::to_string(v), e)) {
        ball->transform()->setLocalPosition(place(slot));
        ball->transform()->setLocalScale({sc, sc, sc});
        auto tpl = Assets::GetTemplate(PrefabKey("BallNumber/ballNumber_" + std::to_string(v)), e);
        if (Transform* number = ball->transform()->Find("Model/Number"); number && tpl)
          if (GameObject* label = tpl->Instantiate(e)) label->transform()->SetParent(number, false);
      }
      ++slot;
      for (const Model* m : specials)
        if (!Special(m->path, v, place(slot++), error)) return false;
      // Rounds up to a multiple of four so that the next value starts a fresh row: 6 becomes 8,
      // and 8 stays 8.
      slot = (slot + 3) / 4 * 4;
    }
    auto props = Group("Props/", false);
    for (size_t k = 0; k < props.size(); ++k) {
      GameObject* g = s_.Instance(props[k]->path, error);
      if (!g) return false;
      g->transform()->setLocalPosition({-3.3f + 2.2f * float(k), -3.3f, 0});
    }
    auto markers = Group("Props/", true);
    for (size_t k = 0; k < markers.size(); ++k) {
      GameObject* g = s_.Instance(markers[k]->path, error);
      if (!g) return false;
      bool line = markers[k]->path.find("Line") != std::string::npos;
      // k counts the line marker too. For the order marker, line, marker the two markers land at
      // -2.5 and 2.5, with the line centred below them.
      g->transform()->setLocalPosition({line ? 0.0f : -2.5f + 5.0f * float(k > 1), line ? -5.7f : -4.9f, 0});
    }
    s_.BoardCamera({0, 0.5f}, 42);
    s_.Label("Board at 540 x 960", 24, 180, 44);
    Image full;
    // Takes rows 160 to 1859 at full width, which Half turns into a 540 x 850 tile. The caption's
    // size of 44 allows for that halving.
    if (!s_.Shoot({0, 160, Screen::width, 1700}, full, error)) return false;
    layout_.Add(Half(full));
    return true;
  }

  // Close-ups: the specials four times, the props and markers twice their board size.
  bool CloseUps(std::string& error) {
    for (const char* prefix : {"Specials/", "Props/"}) {
      for (bool markers : {false, true}) {
        for (const Model* m : Group(prefix, markers)) {
          bool special = m->path.rfind("Specials/", 0) == 0;
          GameObject* g = special ? Special(m->path, 64, {}, error) : s_.Instance(m->path, error);
          if (!g) return false;
          float zoom = special ? 4.0f : 2.0f;
          // The visible height goes with the tangent of half the angle, so it is the tangent that
          // is divided, not the angle. From the board's 42 degrees, zoom 4 gives about 11 and zoom
          // 2 about 21.7. The camera stays where it is, so the perspective does not change.
          s_.BoardCamera({0, 0}, 2 * std::atan(std::tan(21 * Mathf::Deg2Rad) / zoom) * Mathf::Rad2Deg);
          Rect r = s_.ScreenRect(g, 20);
          if (r.w == 0) return DrawsNothing(*m, error);
          r.y -= 36;
          r.h += 36;
          r.w = std::max(r.w, 240);
          r = Studio::Clamp(r);
          s_.Label(Caption(m->path), r.x + 8, r.y + 6, 24);
          Image tile;
          if (!s_.Shoot(r, tile, error)) return false;
          layout_.Add(tile);
        }
      }
    }
    return true;
  }

  const Library& lib_;
  Studio& s_;
  Image sheet_;
  Layout layout_;
  std::map<std::string, const Model*> models_;
  std::map<int, float> scales_;
};

}  // namespace

// Returns false with the reason in error when the display, a model or the PNG fails; a failure
// before the write leaves no new picture.
bool DrawContactSheet(const Library& lib, const std::string& path, std::string& error) {
  LinkRenderComponents();
  LinkAssetComponents();
  Studio studio;
  if (!studio.Open(error)) return false;
  SheetMaker maker(lib, studio);
  bool ok = maker.Make(error);
  // Closed before ok is tested so that the window goes away on failure too. The sheet is plain
  // memory in maker and remains usable.
  studio.Close();
  if (!ok) return false;
  Image& sheet = maker.sheet();
  // Trim the unused bottom.
  int used = sheet.h;
  while (used > 1) {
    const uint8_t* p = sheet.At(sheet.w / 2, used - 1);
    bool empty = true;
    // Looks at every seventh column only, a gap that no tile at least seven columns wide can slip
    // through.
    for (int x = 0; x < sheet.w && empty; x += 7) {
      p = sheet.At(x, used - 1);
      // The casts repeat the truncation used in Image's fill; rounding here instead could make
      // empty rows look used.
      empty = p[0] == uint8_t(kSheetBack.r * 255) && p[1] == uint8_t(kSheetBack.g * 255);
    }
    if (!empty) break;
    --used;
  }
  // Leaves one gap under the last tile without going beyond the rows that exist. Since rows run
  // from the top and the width is unchanged, the resize cuts only the bottom.
  sheet.h = std::min(sheet.h, used + kGap);
  sheet.px.resize(size_t(sheet.w) * sheet.h * 4);
  return WritePng(path, sheet.px.data(), sheet.w, sheet.h, &error);
}

}  // namespace tt::models
