/*
 * Turns parsed model descriptions into the text of material and prefab files, held in memory as
 * path and text pairs. LoadLibrary must fill the Library first. BuildOutputs then takes each model
 * in turn: GenerateModel flattens its parts into a JSON node tree, MeasureInto checks the size of
 * that tree, and MergeModel lays it over the Model child of the existing template. Stale compares
 * the results with the files on disk. Failures are appended to one shared error list, and the
 * functions that return bool report success by checking whether that list grew during their own
 * call.
 */
#include "tools/models/Build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/render/Components.h"

namespace tt::models {

namespace {

// Component types that merging replaces or removes. Any other type counts as someone else's work
// and is kept.
constexpr const char* kOwnedComponents[] = {"Mesh", "MeshRenderer"};

// A number as templates should read it: to `unit`, whole numbers without ".0".
OrderedJson Round(double v, double unit) {
  // Dividing by the whole number 1/unit gives the double closest to the short decimal, so the JSON
  // has no stray digits: 0.3f / 1e-4 rounds to 3000, and 3000 / 10000 prints as 0.3. Multiplying
  // by unit could leave a tail.
  double r = std::round(v / unit) / std::round(1 / unit);
  if (r == 0) return 0;  // no "-0"
  // The size limit keeps the cast well inside int64 range; larger whole numbers stay doubles.
  if (r == std::floor(r) && std::fabs(r) < 1e9) return int64_t(r);
  return r;
}
OrderedJson Vec(Vector3 v, double unit = 1e-4) {
  return OrderedJson::array({Round(v.x, unit), Round(v.y, unit), Round(v.z, unit)});
}

// Euler angles (degrees, the engine's z-x-y order) of a rotation, each in (-180, 180].
Vector3 ToEuler(Quaternion q) {
  // Only the matrix entries the angles need are built, in double. In z-x-y order m12 is -sin(x),
  // m02 and m22 are sin(y) and cos(y) times cos(x), and m10 and m11 are the same for z.
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double m00 = 1 - 2 * (y * y + z * z), m02 = 2 * (x * z + w * y), m10 = 2 * (x * y + w * z);
  const double m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - w * x), m20 = 2 * (x * z - w * y);
  const double m22 = 1 - 2 * (x * x + y * y);
  const double deg = 180.0 / 3.14159265358979323846;
  // Rounding can push -m12 just past 1, where asin would give NaN; the clamp prevents that.
  double ex = std::asin(std::clamp(-m12, -1.0, 1.0)), ey, ez;
  // Near cos(x) = 0 the four entries used here all shrink to about zero and atan2 would return
  // noise. The other branch reads y from m20 and m00, which keep their size there.
  if (std::cos(ex) > 1e-6) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {  // looking straight up or down: fold the z turn into y
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  // atan2 may return exactly -180; it becomes 180 so that one rotation is not written in two ways.
  auto wrap = [](double a) { return a <= -180 ? a + 360 : a > 180 ? a - 360 : a; };
  return {float(wrap(ex * deg)), float(wrap(ey * deg)), float(wrap(ez * deg))};
}

// A component with no string "type" counts as not owned, so merging keeps it.
bool IsOwned(const OrderedJson& component) {
  auto t = component.find("type");
  if (t == component.end() || !t->is_string()) return false;
  for (const char* k : kOwnedComponents)
    if (*t == k) return true;
  return false;
}

// A node that holds meshes and nothing else, down to its last child: art only.
bool IsArtOnly(const OrderedJson& node) {
  // Stays false for a node with neither components nor children, so an empty node is not art only.
  // One such node anywhere below also makes its ancestors fail the test, and they are kept with
  // it.
  bool mesh = false;
  if (auto c = node.find("components"); c != node.end())
    for (const auto& comp : *c) {
      if (!IsOwned(comp)) return false;
      mesh = true;
    }
  if (auto ch = node.find("children"); ch != node.end())
    for (const auto& child : *ch) {
      if (!IsArtOnly(child)) return false;
      mesh = true;
    }
  return mesh;
}

// Keys in the order templates write them, then anything else as it was.
OrderedJson Canonical(const OrderedJson& node) {
  static const char* order[] = {"name", "active", "layer", "tag", "position", "euler", "scale", "rect",
                                "components", "children"};
  // Relies on OrderedJson keeping insertion order. Only this node's keys are reordered; callers
  // handle the children themselves.
  OrderedJson out = OrderedJson::object();
  for (const char* k : order)
    if (auto it = node.find(k); it != node.end()) out[k] = *it;
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
  return out;
}

// ---- flattening parts ----

struct Frame {
  // The placement gathered from the enclosing "use" parts. Scale is one number, so nested
  // rotations never shear a part.
  Vector3 position{};
  Quaternion rotation = Quaternion::identity();
  float scale = 1;
  bool turned = false;  // rotation is not the identity
  // These point at recolor lists inside the parts being placed, so those parts must stay alive and
  // unmoved while the frame is used.
  std::vector<const std::vector<std::pair<std::string, std::string>>*> recolors;  // outermost first
};

class Flattener {
 public:
  // Keeps references only: the library and the error list must outlive the flattener.
  Flattener(const Library& lib, std::vector<std::string>& errors) : lib_(lib), errors_(errors) {}

  // Appends one JSON part to out for each copy of each shape, calling itself for parts that name a
  // definition. Copies multiply: around 4 with repeat 3 gives 12, and a definition used that way
  // is expanded 12 times.
  void Place(const std::vector<Part>& parts, const Frame& frame, OrderedJson& out, int depth) {
    if (depth > 16) return;  // CheckReferences reports the cycle
    for (const Part& p : parts)
      for (int a = 0; a < p.around; ++a)
        for (int k = 0; k < p.repeat; ++k) {
          Vector3 axis = p.axis == 'x' ? Vector3::right() : p.axis == 'z' ? Vector3::forward() : Vector3::up();
          Quaternion turn = Quaternion::AngleAxis(360.0f * a / p.around, axis);
          // The step is added before the turn, so a whole row swings round the axis together. With
          // around 4, copy a = 1 turns by 90 degrees; with position (1,0,0), step (0,0,0.5) and k
          // = 2, the point (1,0,1) is what gets turned.
          Vector3 local = turn * (p.position + p.step * float(k));
          Quaternion own = turn * Quaternion::Euler(p.euler);
          Frame f = frame;
          f.position = frame.position + frame.rotation * (local * frame.scale);
          f.rotation = (frame.rotation * own).Normalized();
          // Tracks whether the written angles still describe the final rotation. While it is
          // false, the part's own euler is passed on untouched, which avoids a trip through the
          // quaternion that may return other numbers for the same pose: (120,0,0) would come back
          // as (60,180,180).
          f.turned = frame.turned || a > 0;
          if (!p.use.empty()) {
            auto def = lib_.defs.find(p.use);
            if (def == lib_.defs.end()) continue;
            // Only x of the scale is used for a definition, since a frame scales evenly.
            f.scale = frame.scale * p.scale.x;
            f.turned = f.turned || !(p.euler == Vector3{});
            f.recolors.push_back(&p.recolor);
            Place(def->second, f, out, depth + 1);
          } else {
            // A plain shape keeps its full three-axis scale, multiplied by the frame's.
            out.push_back(PartJson(p, f, p.scale * frame.scale, f.turned ? ToEuler(f.rotation) : p.euler));
          }
        }
  }

 private:
  // Gives the upper-case hex colour of a part, or an empty string when no "color" key is to be
  // written, as for white or an unknown colour.
  std::string ColorOf(const Part& p, const Frame& frame) {
    std::string name = p.color;
    // Innermost list first, each outer list seeing the name the inner one produced: "body" with
    // inner body to trim and outer trim to red ends as red.
    for (auto it = frame.recolors.rbegin(); it != frame.recolors.rend(); ++it)
      for (const auto& [from, to] : **it)
        if (name == from) {
          name = to;
          // One rename per list, so a list that swaps two names does not swap them back.
          break;
        }
    if (name.empty()) return "";
    Color c;
    if (!ResolveColor(lib_, name, c)) {
      errors_.push_back(p.where + ": unknown colour \"" + name + "\"");
      return "";
    }
    // A name outside the palette that still resolved is itself the colour text.
    std::string hex = lib_.palette.count(name) ? lib_.palette.at(name) : name;
    for (char& ch : hex) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return hex == "#FFFFFF" || hex == "#FFFFFFFF" ? "" : hex;
  }

  // Precondition: p.args holds the numbers its shape reads. Only the fourth number of rbox, prism
  // and star is optional. The scale and euler passed in are final; p.scale and p.euler are not
  // read here.
  OrderedJson PartJson(const Part& p, const Frame& placed, Vector3 scale, Vector3 euler) {
    OrderedJson j = OrderedJson::object();
    const auto& a = p.args;
    auto size3 = [&] { return Vec({a[0], a[1], a[2]}); };
    const std::string& s = p.shape;
    if (s == "box") {
      j["shape"] = "box";
      j["size"] = size3();
    } else if (s == "rbox") {
      j["shape"] = "roundedBox";
      j["size"] = size3();
      if (a.size() > 3) j["corner"] = Round(a[3], 1e-4);
    } else if (s == "sphere") {
      j["shape"] = "sphere";
      j["radius"] = Round(a[0], 1e-4);
    } else if (s == "cyl" || s == "capsule") {
      j["shape"] = s == "cyl" ? "cylinder" : "capsule";
      j["radius"] = Round(a[0], 1e-4);
      j["height"] = Round(a[1], 1e-4);
    } else if (s == "cone") {
      j["shape"] = "cone";
      j["radius"] = Round(a[0], 1e-4);
      j["radiusTop"] = Round(a[1], 1e-4);
      j["height"] = Round(a[2], 1e-4);
    } else if (s == "torus") {
      j["shape"] = "torus";
      j["radius"] = Round(a[0], 1e-4);
      j["tube"] = Round(a[1], 1e-4);
    } else if (s == "prism") {
      j["shape"] = "prism";
      j["size"] = size3();
      if (a.size() > 3) j["ridge"] = Round(a[3], 1e-4);
    } else if (s == "star") {
      j["shape"] = "star";
      j["radius"] = Round(a[0], 1e-4);
      j["innerRadius"] = Round(a[1], 1e-4);
      j["depth"] = Round(a[2], 1e-4);
      if (a.size() > 3) j["bulge"] = Round(a[3], 1e-4);
    } else if (s == "lathe") {
      j["shape"] = "lathe";
      OrderedJson profile = OrderedJson::array();
      for (Vector2 v : p.profile) profile.push_back({Round(v.x, 1e-4), Round(v.y, 1e-4)});
      j["profile"] = profile;
    } else if (s == "quad") {
      j["shape"] = "quad";
      j["size"] = Vec({a[0], a[1], 1});
    }
    static const std::pair<const char*, const char*> counts[] = {
        {"seg", "segments"}, {"rings", "rings"}, {"sides", "sides"}, {"points", "points"}, {"corners", "cornerSegments"}};
    // Counts are written only where the description gave them.
    for (auto [word, key] : counts)
      if (auto it = p.counts.find(word); it != p.counts.end()) j[key] = it->second;
    if (p.flat) j["flat"] = true;
    // Zero position, zero rotation and unit scale are left out to keep the templates short. The
    // comparison is made before rounding, so a tiny offset may still be written as zeros.
    if (!(placed.position == Vector3{})) j["position"] = Vec(placed.position);
    if (!(euler == Vector3{})) j["rotation"] = Vec(euler, 1e-3);
    if (!(scale == Vector3{1, 1, 1})) j["scale"] = Vec(scale);
    if (std::string c = ColorOf(p, placed); !c.empty()) j["color"] = c;
    return j;
  }

  const Library& lib_;
  std::vector<std::string>& errors_;
};

OrderedJson Box(Vector3 size, Vector3 at, const std::string& color) {
  OrderedJson j = {{"shape", "box"}, {"size", Vec(size)}, {"position", Vec(at)}};
  if (!color.empty()) j["color"] = color;
  return j;
}

// The road strip of a footprint: along its -x side and its +z side, kerbed.
OrderedJson RoadParts(const Library& lib, int w, int h) {
  // For one cell the span is 1.8, so hx is 0.9 and the side strip runs from x = -1.5 to -0.9,
  // wholly outside the footprint.
  const float hx = FootprintSpan(w) * 0.5f, hz = FootprintSpan(h) * 0.5f, r = kRoad, k = 0.06f;
  auto hex = [&](const std::string& name) { return lib.palette.count(name) ? lib.palette.at(name) : name; };
  const std::string paving = hex(lib.road.paving), kerb = hex(lib.road.kerb);
  OrderedJson parts = OrderedJson::array();
  // This strip is longer by r and shifted by r / 2, so it runs from z = -hz to hz + r and takes
  // the corner. The next one stops at x = -hx, so the two meet without overlapping.
  parts.push_back(Box({r, 0.04f, 2 * hz + r}, {-hx - r / 2, 0.02f, r / 2}, paving));
  parts.push_back(Box({2 * hx, 0.04f, r}, {0, 0.02f, hz + r / 2}, paving));
  // Kerbs on both edges of each strip.
  parts.push_back(Box({k, 0.07f, 2 * hz}, {-hx + k / 2, 0.035f, 0}, kerb));
  // The outer kerbs run on round the corner, hence the extra r; the inner ones stop at the
  // footprint's ends. Kerbs are 0.07 high and centred at 0.035, so they stand on y = 0 and rise
  // above the 0.04 paving.
  parts.push_back(Box({k, 0.07f, 2 * hz + r}, {-hx - r + k / 2, 0.035f, r / 2}, kerb));
  parts.push_back(Box({2 * hx, 0.07f, k}, {0, 0.035f, hz - k / 2}, kerb));
  parts.push_back(Box({2 * hx + r, 0.07f, k}, {-r / 2, 0.035f, hz + r - k / 2}, kerb));
  return parts;
}

OrderedJson Renderer(const std::string& material) {
  return {{"type", "MeshRenderer"}, {"material", MaterialPath(material)}};
}

// Looks at direct children only and returns the first match. The pointer goes stale once that
// children array grows or is replaced.
OrderedJson* FindChild(OrderedJson& node, const std::string& name) {
  auto it = node.find("children");
  if (it == node.end()) return nullptr;
  for (auto& c : *it)
    if (c.value("name", std::string()) == name) return &c;
  return nullptr;
}

// A missing or malformed entry falls back to zero, or to one for scale, so a node without a
// transform gives the identity.
Matrix4 NodeMatrix(const OrderedJson& node) {
  Vector3 v[3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  const char* keys[] = {"position", "euler", "scale"};
  for (int i = 0; i < 3; ++i)
    if (auto it = node.find(keys[i]); it != node.end() && it->is_array() && it->size() == 3)
      v[i] = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return Matrix4::TRS(v[0], Quaternion::Euler(v[1]), v[2]);
}

// The extent of a Model node's vertices in its own frame.
struct Extent {
  // Starts inside out, so the first vertex sets both bounds, and hi below lo means no vertex was
  // seen.
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  float radius = 0;  // the farthest vertex from the origin
  bool empty() const { return hi.x < lo.x; }
};

// Widens e by the vertices of this node and its descendants. The matrix m must already place this
// node, as its own transform is not applied here. Returns false with error set at the first mesh
// that cannot be built, leaving e partly filled.
bool MeasureInto(const OrderedJson& node, const Matrix4& m, const std::vector<std::string>& skip, Extent& e,
                 std::string& error) {
  if (auto comps = node.find("components"); comps != node.end())
    for (const auto& c : *comps) {
      if (c.value("type", std::string()) != "Mesh") continue;
      auto parts = c.find("parts");
      // A Mesh without "parts" describes a single mesh by itself, so both forms become one list.
      // The dump and parse convert from the ordered JSON type to the plain one.
      std::vector<tt::Json> list;
      if (parts != c.end())
        for (const auto& p : *parts) list.push_back(tt::Json::parse(p.dump()));
      else
        list.push_back(tt::Json::parse(c.dump()));
      for (const auto& p : list) {
        auto mesh = MeshFromJson(p, error);
        if (!mesh) return false;
        Vector3 t[3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
        // Parts name their angles "rotation", while nodes use "euler".
        const char* keys[] = {"position", "rotation", "scale"};
        for (int i = 0; i < 3; ++i)
          if (auto it = p.find(keys[i]); it != p.end() && it->is_array())
            t[i] = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        Matrix4 pm = m * Matrix4::TRS(t[0], Quaternion::Euler(t[1]), t[2]);
        for (const Vertex& v : mesh->vertices) {
          Vector3 q = pm.MultiplyPoint3x4({v.px, v.py, v.pz});
          e.lo = {std::min(e.lo.x, q.x), std::min(e.lo.y, q.y), std::min(e.lo.z, q.z)};
          e.hi = {std::max(e.hi.x, q.x), std::max(e.hi.y, q.y), std::max(e.hi.z, q.z)};
          e.radius = std::max(e.radius, q.Magnitude());
        }
      }
    }
  if (auto ch = node.find("children"); ch != node.end())
    for (const auto& c : *ch) {
      // Names are matched at any depth, and a skipped child takes its whole subtree with it.
      if (std::find(skip.begin(), skip.end(), c.value("name", std::string())) != skip.end()) continue;
      if (!MeasureInto(c, m * NodeMatrix(c), skip, e, error)) return false;
    }
  return true;
}

std::string Fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

}  // namespace

std::string MaterialPath(const std::string& name) { return "Materials/Models/" + name + ".mat"; }

// Fills out even when it returns false, so the result is only fit for use on true.
bool GenerateModel(const Library& lib, const Model& model, const std::string& layer, OrderedJson& out,
                   std::vector<std::string>& errors) {
  const size_t before = errors.size();
  out = {{"name", "Model"}};
  if (!layer.empty()) out["layer"] = layer;
  Flattener flat(lib, errors);
  // Finds or makes the node at a path (missing parents come as empty nodes).
  std::function<OrderedJson*(const std::string&)> nodeAt = [&](const std::string& path) -> OrderedJson* {
    // Ends the recursion. Each path must therefore be "Model" or start with "Model/";
    // "Model/Arm/Hand" first finds or makes Arm, then Hand in it.
    if (path == "Model") return &out;
    size_t slash = path.rfind('/');
    OrderedJson* parent = nodeAt(path.substr(0, slash));
    std::string name = path.substr(slash + 1);
    if (OrderedJson* c = FindChild(*parent, name)) return c;
    OrderedJson child = {{"name", name}};
    if (!layer.empty()) child["layer"] = layer;
    (*parent)["children"].push_back(child);
    // Points into the parent's array, so it holds only until a sibling is added. The loop below
    // finishes with one node before asking for the next.
    return &(*parent)["children"].back();
  };
  auto addMesh = [&](OrderedJson& node, OrderedJson parts, const std::string& material) {
    OrderedJson mesh = {{"type", "Mesh"}, {"parts", std::move(parts)}};
    // Replaces the whole component list, so of two meshes given to one path the later stays.
    node["components"] = OrderedJson::array({mesh, Renderer(material)});
  };
  for (const Node& n : model.nodes) {
    OrderedJson& node = *nodeAt(n.path);
    if (n.hasPosition) node["position"] = Vec(n.position);
    if (n.hasEuler) node["euler"] = Vec(n.euler, 1e-3);
    if (n.hasScale) node["scale"] = Vec(n.scale);
    // A node without parts still exists, as a bare transform that can hold children.
    if (n.parts.empty()) continue;
    OrderedJson parts = OrderedJson::array();
    flat.Place(n.parts, Frame{}, parts, 0);
    addMesh(node, std::move(parts), n.material);
  }
  if (model.footprintW > 0) {
    OrderedJson& road = *nodeAt("Model/Road");
    addMesh(road, RoadParts(lib, model.footprintW, model.footprintH), lib.road.material);
  }
  // Works upward from the leaves, because Canonical copies a node together with its children as
  // they are at that moment.
  std::function<void(OrderedJson&)> tidy = [&](OrderedJson& n) {
    if (auto ch = n.find("children"); ch != n.end())
      for (auto& c : *ch) tidy(c);
    n = Canonical(n);
  };
  tidy(out);
  return errors.size() == before;
}

// Example: existing children Body, Old (a mesh only) and Spark (another component), merged with
// generated Body and Arm, give Body merged, Arm, Spark. Name, active and tag of an existing node
// are left alone.
void MergeModel(OrderedJson& existing, const OrderedJson& generated) {
  for (const char* k : {"position", "euler", "scale"}) {
    if (auto it = generated.find(k); it != generated.end())
      existing[k] = *it;
    else
      existing.erase(k);
  }
  // A layer already set in the template wins over the generated one.
  if (!existing.contains("layer") && generated.contains("layer")) existing["layer"] = generated["layer"];

  OrderedJson comps = OrderedJson::array();
  if (auto g = generated.find("components"); g != generated.end())
    for (const auto& c : *g) comps.push_back(c);
  // Existing meshes and renderers are dropped here even when the description gives this node none.
  if (auto e = existing.find("components"); e != existing.end())
    for (const auto& c : *e)
      if (!IsOwned(c)) comps.push_back(c);
  if (comps.empty())
    existing.erase("components");
  else
    existing["components"] = comps;

  OrderedJson children = OrderedJson::array();
  std::vector<std::string> described;
  if (auto g = generated.find("children"); g != generated.end())
    for (const auto& gc : *g) {
      std::string name = gc.value("name", std::string());
      described.push_back(name);
      if (OrderedJson* ec = FindChild(existing, name)) {
        // Merged as a copy, because the existing children are still searched and read until the
        // new list replaces them.
        OrderedJson merged = *ec;
        MergeModel(merged, gc);
        children.push_back(merged);
      } else {
        children.push_back(gc);
      }
    }
  if (auto e = existing.find("children"); e != existing.end())
    for (const auto& ec : *e) {
      std::string name = ec.value("name", std::string());
      // Skips a described name wherever it occurs, so a second existing child with that name is
      // not carried over.
      if (std::find(described.begin(), described.end(), name) != described.end()) continue;
      // A node kept here is kept whole, its own meshes included.
      if (!IsArtOnly(ec)) children.push_back(ec);
    }
  if (children.empty())
    existing.erase("children");
  else
    existing["children"] = children;
  existing = Canonical(existing);
}

bool LoadLibrary(const std::string& artDir, Library& lib, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(artDir, ec))
    if (e.path().extension() == ".models") files.push_back(e.path());
  if (ec || files.empty()) {
    errors.push_back(artDir + ": no *.models files");
    return false;
  }
  // Directory order is unspecified; sorting makes parsing and error order the same on each run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    auto text = Files::ReadFile(f.string());
    if (!text) {
      errors.push_back(f.string() + ": cannot read");
      continue;
    }
    ParseDescriptions(*text, f.filename().string(), lib, errors);
  }
  // Run only after clean parsing, since a file that failed could leave names undefined and cause
  // misleading follow-on errors.
  if (errors.size() == before) CheckReferences(lib, errors);
  return errors.size() == before;
}

// Compares whole texts exactly. The returned pointers refer into outputs, which must outlive them
// unchanged.
std::vector<const Output*> Stale(const std::vector<Output>& outputs, const std::string& assetRoot) {
  std::vector<const Output*> stale;
  for (const Output& o : outputs) {
    auto now = Files::ReadFile(assetRoot + "/" + o.path);
    if (!now || *now != o.text) stale.push_back(&o);
  }
  return stale;
}

// A failing model is skipped and the rest go on, so one run reports as many problems as it can. On
// false, out may already hold entries.
bool BuildOutputs(const Library& lib, const std::string& assetRoot, std::vector<Output>& out,
                  std::vector<std::string>& errors) {
  const size_t before = errors.size();
  for (const MaterialDesc& m : lib.materials) {
    OrderedJson j = {{"name", "models_" + m.name}, {"shader", m.shader}};
    Color c;
    if (!m.color.empty() && ResolveColor(lib, m.color, c))
      j["color"] = lib.palette.count(m.color) ? lib.palette.at(m.color) : m.color;
    // Negative smoothness or queue means not given, and the key is left out.
    if (m.smoothness >= 0) j["smoothness"] = Round(m.smoothness, 1e-3);
    if (m.queue >= 0) j["queue"] = m.queue;
    if (m.doubleSided) j["doubleSided"] = true;
    out.push_back({MaterialPath(m.name), j.dump(1) + "\n"});
  }
  for (const Model& model : lib.models) {
    const std::string rel = "Prefabs/" + model.path + ".prefab";
    auto text = Files::ReadFile(assetRoot + "/" + rel);
    if (!text) {
      errors.push_back(model.where + ": no template " + rel + " (the tool fills in existing templates only)");
      continue;
    }
    // Parsing without exceptions gives a discarded value on bad JSON. That is not an object, so it
    // ends in the "no child named Model" error.
    OrderedJson tpl = OrderedJson::parse(*text, nullptr, false);
    OrderedJson* slot = tpl.is_object() ? FindChild(tpl, "Model") : nullptr;
    if (!slot) {
      errors.push_back(model.where + ": " + rel + " has no child named Model");
      continue;
    }
    // The Model node's own layer comes first, then the template root's, then none.
    std::string layer = slot->value("layer", tpl.value("layer", std::string()));
    OrderedJson generated;
    if (!GenerateModel(lib, model, layer, generated, errors)) continue;

    // Its size, the road strip left out.
    Extent e;
    std::string why;
    // Measured before merging, so nodes added by hand do not count. The road is skipped because it
    // lies outside the footprint by design. The identity matrix means the Model node's own
    // transform is left out as well.
    if (!MeasureInto(generated, Matrix4::Identity(), {"Road"}, e, why)) {
      errors.push_back(model.where + ": " + why);
      continue;
    }
    if (e.empty()) errors.push_back(model.where + ": the model draws nothing");
    const float tolerance = 0.02f;
    if (model.footprintW > 0 && !e.empty()) {
      float hx = FootprintSpan(model.footprintW) * 0.5f, hz = FootprintSpan(model.footprintH) * 0.5f;
      // For 2 x 1 cells the spans are 4.2 and 1.8, so x may reach 2.12 and z 0.92 either way.
      // Depth below ground is limited to 0.25; height is not limited.
      if (e.lo.x < -hx - tolerance || e.hi.x > hx + tolerance || e.lo.z < -hz - tolerance ||
          e.hi.z > hz + tolerance || e.lo.y < -0.25f)
        errors.push_back(model.where + ": " + model.path + " leaves its footprint of " + Fmt(2 * hx) + " x " +
                         Fmt(2 * hz) + ": x " + Fmt(e.lo.x) + ".." + Fmt(e.hi.x) + ", y from " +
                         Fmt(e.lo.y) + ", z " + Fmt(e.lo.z) + ".." + Fmt(e.hi.z));
    }
    if (model.ballRadius > 0 && e.radius > model.ballRadius + tolerance)
      errors.push_back(model.where + ": " + model.path + " reaches " + Fmt(e.radius) + " from its centre, beyond " +
                       Fmt(model.ballRadius));
    // The slot lies inside tpl, so this edits the template in place. Size errors above do not stop
    // it.
    MergeModel(*slot, generated);
    std::string written = tpl.dump(1);
    // Keeps the template's own ending, so a final newline alone never makes a file stale.
    if (!text->empty() && text->back() == '\n') written += "\n";
    out.push_back({rel, written});
  }
  return errors.size() == before;
}

}  // namespace tt::models
