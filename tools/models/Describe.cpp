/*
 * Reads the text model descriptions line by line into a Library and checks that the names in it
 * resolve. ParseDescriptions splits a text into words and hands each line that has some to a
 * Parser, which tracks the open block and the list that new parts go to. Errors are collected as
 * messages and reading goes on after one, so a single run can report several. CheckReferences
 * belongs after the last text, because a name may be used before the text that defines it is read.
 */
#include "tools/models/Describe.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <set>
#include <sstream>

namespace tt::models {

namespace {

// Positional numbers each shape takes: required, then optional.
struct ShapeArity {
  const char* word;
  int required, optional;
};
// The lathe has 0, 0 because AddPart reads its r,y points on a path of its own and does not
// compare them with this table. For the rest the sum is the upper limit: rbox takes 3 or 4
// numbers.
constexpr ShapeArity kShapes[] = {{"box", 3, 0},     {"rbox", 3, 1},  {"sphere", 1, 0}, {"cyl", 2, 0},
                                  {"cone", 3, 0},    {"capsule", 2, 0}, {"torus", 2, 0}, {"prism", 3, 1},
                                  {"star", 3, 1},    {"lathe", 0, 0}, {"quad", 2, 0}};
constexpr const char* kCounts[] = {"seg", "rings", "sides", "points", "corners"};
// Lower case is required here: MaterialLine lowers the word it read before comparing, so Lit and
// lit both match.
constexpr const char* kShaders[] = {"lit", "unlit", "transparent", "additive"};

const ShapeArity* FindShape(const std::string& w) {
  for (const auto& s : kShapes)
    if (w == s.word) return &s;
  return nullptr;
}

// Seven characters are the hash and RRGGBB; nine add two alpha digits. ResolveColor relies on this
// check before converting. The cast matters because the ctype functions are undefined for negative
// char values.
bool IsHexColor(const std::string& s) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool IsName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The whole word must be one finite number: "3x" fails because from_chars stops before the x, and
// isfinite refuses inf and nan. from_chars accepts no leading plus, hence the skip. out may be
// written even when the result is false, so callers must not rely on it then.
bool Number(const std::string& s, float& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Words of a line without its comment ("# " or a lone "#" to the end).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    // Any other word that begins with a hash ends the line, a mistyped colour included: "box 1 1 1
    // color #12345" becomes "box 1 1 1 color", and AddPart then reports the "color" without a
    // value.
    if (w[0] == '#' && !IsHexColor(w)) break;
    out.push_back(w);
  }
  return out;
}

class Parser {
 public:
  Parser(const std::string& file, Library& lib, std::vector<std::string>& errors)
      : file_(file), lib_(lib), errors_(errors) {}

  // w must hold at least one word. "end" is tested before the block's own statements, so it closes
  // every kind of block and cannot serve as a palette name.
  void Line(int number, const std::vector<std::string>& w) {
    where_ = file_ + ":" + std::to_string(number);
    const std::string& head = w[0];
    if (head == "end") {
      if (block_ == Block::None) return Fail("\"end\" outside a block");
      if (block_ == Block::Model && model_ && model_->nodes.empty()) Fail("model " + model_->path + " has no node");
      block_ = Block::None;
      // Both pointers go with the block, since pushing the next model may move the vector they
      // lead into.
      model_ = nullptr;
      parts_ = nullptr;
      return;
    }
    switch (block_) {
      case Block::None: return TopLevel(w);
      case Block::Palette: return PaletteEntry(w);
      case Block::Def:
        // In a def block parts_ is null only after a duplicate name; its parts are then passed
        // over without further messages.
        if (parts_) AddPart(w, *parts_);
        return;
      case Block::Model:
        if (head == "node") return NodeLine(w);
        if (!parts_) return Fail("parts before the first node");
        return AddPart(w, *parts_);
    }
  }

  void Finish() {
    if (block_ != Block::None) {
      where_ = file_ + ":end";
      Fail("block not closed with \"end\"");
    }
  }

 private:
  // The statement being read. Only "end" leads back to None, so blocks cannot nest.
  enum class Block { None, Palette, Def, Model };

  void Fail(const std::string& why) { errors_.push_back(where_ + ": " + why); }

  void TopLevel(const std::vector<std::string>& w) {
    const std::string& head = w[0];
    if (head == "palette") {
      if (w.size() != 1) return Fail("palette takes no arguments");
      block_ = Block::Palette;
    } else if (head == "material") {
      MaterialLine(w);
    } else if (head == "road") {
      if (w.size() != 4) return Fail("road is: road MATERIAL PAVING KERB");
      // where doubles as the mark that a road was given; where_ is never empty once Line has run.
      if (!lib_.road.where.empty()) return Fail("road given twice");
      lib_.road = {w[1], w[2], w[3], where_};
    } else if (head == "def") {
      if (w.size() != 2 || !IsName(w[1])) return Fail("def needs one name");
      // The block opens even for a duplicate name, so that its parts and its "end" are consumed
      // instead of each raising an error at top level.
      block_ = Block::Def;
      if (lib_.defs.count(w[1])) {
        Fail("def " + w[1] + " defined twice");
        parts_ = nullptr;
        return;
      }
      // A std::map leaves its values in place when others are added, so this pointer holds for the
      // whole block.
      parts_ = &lib_.defs[w[1]];
    } else if (head == "model") {
      ModelLine(w);
    } else {
      Fail("unknown statement \"" + head + "\"");
    }
  }

  void PaletteEntry(const std::vector<std::string>& w) {
    if (w.size() != 2 || !IsName(w[0]) || !IsHexColor(w[1])) return Fail("palette entries are: NAME #RRGGBB");
    // emplace does not overwrite, so the first definition of a colour stays.
    if (!lib_.palette.emplace(w[0], w[1]).second) Fail("colour " + w[0] + " defined twice");
  }

  // Fills a local description and appends it only when every option was accepted and the name is
  // new, so a refused line adds nothing. A value out of range, such as smooth 1.5, falls through
  // to the last branch and is reported as an unknown option.
  void MaterialLine(const std::vector<std::string>& w) {
    if (w.size() < 3 || !IsName(w[1])) return Fail("material needs a name and a shader");
    MaterialDesc m;
    m.name = w[1];
    m.where = where_;
    std::string shader = w[2];
    for (char& c : shader) c = char(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (const char* s : kShaders) known = known || shader == s;
    if (!known) return Fail("unknown shader \"" + w[2] + "\" (lit, unlit, transparent, additive)");
    m.shader = w[2];
    for (size_t i = 3; i < w.size(); ++i) {
      float v = 0;
      if (w[i] == "double") {
        m.doubleSided = true;
      } else if (w[i] == "smooth" && i + 1 < w.size() && Number(w[i + 1], v) && v >= 0 && v <= 1) {
        m.smoothness = v;
        ++i;
      } else if (w[i] == "queue" && i + 1 < w.size() && Number(w[i + 1], v) && v >= 0) {
        m.queue = int(v);
        ++i;
      } else if (w[i] == "color" && i + 1 < w.size()) {
        m.color = w[++i];
      } else {
        return Fail("unknown material option \"" + w[i] + "\"");
      }
    }
    for (const auto& other : lib_.materials)
      if (other.name == m.name) return Fail("material " + m.name + " defined twice");
    lib_.materials.push_back(m);
  }

  void ModelLine(const std::vector<std::string>& w) {
    if (w.size() < 2) return Fail("model needs a template path");
    Model m;
    m.path = w[1];
    m.where = where_;
    if (m.path.find("..") != std::string::npos || m.path[0] == '/' || m.path.find('\\') != std::string::npos)
      return Fail("template path must stay under assets/Prefabs");
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "footprint" && i + 1 < w.size()) {
        const std::string& f = w[++i];
        size_t x = f.find('x');
        float a = 0, b = 0;
        // "2x1" splits at index 1 into 2 and 1, giving W = 2 and H = 1. The range is tested before
        // the int casts, and comparing with the cast value refuses fractions such as 1.5.
        if (x == std::string::npos || !Number(f.substr(0, x), a) || !Number(f.substr(x + 1), b) || a < 1 || b < 1 ||
            a > 3 || b > 3 || a != int(a) || b != int(b))
          return Fail("footprint is WxH, 1 to 3 cells each");
        m.footprintW = int(a);
        m.footprintH = int(b);
      } else if (w[i] == "ball" && i + 1 < w.size() && Number(w[i + 1], m.ballRadius) && m.ballRadius > 0) {
        ++i;
      } else {
        return Fail("unknown model option \"" + w[i] + "\"");
      }
    }
    for (const auto& other : lib_.models)
      if (other.path == m.path) return Fail("model " + m.path + " described twice");
    lib_.models.push_back(std::move(m));
    // Good until another model is pushed, which cannot happen before "end" closes this block.
    model_ = &lib_.models.back();
    parts_ = nullptr;
    block_ = Block::Model;
  }

  void NodeLine(const std::vector<std::string>& w) {
    if (w.size() < 2) return Fail("node needs a path");
    Node n;
    n.path = w[1];
    n.where = where_;
    // rfind from position 0 tests for a prefix: Model/Build passes, Models does not.
    if (n.path != "Model" && n.path.rfind("Model/", 0) != 0) return Fail("node paths start at Model");
    if (n.path.back() == '/' || n.path.find("//") != std::string::npos) return Fail("bad node path " + n.path);
    for (const auto& other : model_->nodes)
      if (other.path == n.path) return Fail("node " + n.path + " described twice");
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "material" && i + 1 < w.size()) {
        n.material = w[++i];
      } else if (w[i] == "at" && Vec(w, i, n.position)) {
        n.hasPosition = true;
      } else if (w[i] == "rot" && Vec(w, i, n.euler)) {
        n.hasEuler = true;
      } else if (w[i] == "scale" && Scale(w, i, n.scale)) {
        n.hasScale = true;
      } else {
        return Fail("unknown node option \"" + w[i] + "\"");
      }
    }
    model_->nodes.push_back(std::move(n));
    // push_back may have moved the earlier nodes, so the pointer is taken afresh from the new last
    // one.
    parts_ = &model_->nodes.back().parts;
  }

  // Reads three numbers after w[i]; advances i past them.
  bool Vec(const std::vector<std::string>& w, size_t& i, Vector3& out) {
    if (i + 3 >= w.size() || !Number(w[i + 1], out.x) || !Number(w[i + 2], out.y) || !Number(w[i + 3], out.z))
      return false;
    // i ends on the third number, and the caller's loop steps beyond it. In "node Model at 0 1 0"
    // it goes from 2 to 5.
    i += 3;
    return true;
  }
  // One number (uniform) or three.
  bool Scale(const std::vector<std::string>& w, size_t& i, Vector3& out) {
    // A failed Vec may already have written part of out; the uniform case overwrites all three.
    // "scale 2 color red" fails as a triple at "color" and then gives 2, 2, 2.
    if (Vec(w, i, out)) return true;
    float s = 0;
    if (i + 1 >= w.size() || !Number(w[i + 1], s)) return false;
    out = {s, s, s};
    ++i;
    return true;
  }

  // Reads the shape with its numbers, or the def name, and then the modifiers in any order. The
  // part is appended only at the end, so an error leaves the list unchanged.
  void AddPart(const std::vector<std::string>& w, std::vector<Part>& into) {
    Part p;
    p.where = where_;
    size_t i = 1;
    if (w[0] == "use") {
      if (w.size() < 2 || !IsName(w[1])) return Fail("use needs a def name");
      p.use = w[1];
      i = 2;
    } else {
      const ShapeArity* shape = FindShape(w[0]);
      if (!shape) return Fail("unknown shape \"" + w[0] + "\"");
      p.shape = w[0];
      if (p.shape == "lathe") {
        for (; i < w.size() && w[i].find(',') != std::string::npos; ++i) {
          size_t c = w[i].find(',');
          Vector2 v;
          if (!Number(w[i].substr(0, c), v.x) || !Number(w[i].substr(c + 1), v.y) || v.x < 0)
            return Fail("lathe points are r,y with r >= 0: \"" + w[i] + "\"");
          p.profile.push_back(v);
        }
        if (p.profile.size() < 2) return Fail("lathe needs at least two r,y points");
      } else {
        float v = 0;
        // Stops at the first word that is no number, which is where the modifiers begin.
        for (; i < w.size() && Number(w[i], v); ++i) p.args.push_back(v);
        int n = int(p.args.size());
        if (n < shape->required || n > shape->required + shape->optional)
          return Fail(p.shape + " takes " + std::to_string(shape->required) +
                      (shape->optional ? " or " + std::to_string(shape->required + shape->optional) : "") +
                      " numbers, not " + std::to_string(n));
      }
    }
    for (; i < w.size(); ++i) {
      const std::string& k = w[i];
      float v = 0;
      if (k == "at" && Vec(w, i, p.position)) continue;
      if (k == "rot" && Vec(w, i, p.euler)) continue;
      if (k == "scale" && Scale(w, i, p.scale)) continue;
      if (k == "color" && i + 1 < w.size() && p.use.empty()) {
        p.color = w[++i];
        continue;
      }
      if (k == "flat" && p.use.empty()) {
        p.flat = true;
        continue;
      }
      bool count = false;
      for (const char* c : kCounts) count = count || k == c;
      // Counts must be whole and at least 3. A count, "color" or "flat" after a use fails these
      // tests and ends at the "unexpected" message.
      if (count && p.use.empty() && i + 1 < w.size() && Number(w[i + 1], v) && v >= 3 && v == int(v)) {
        p.counts[k] = int(v);
        ++i;
        continue;
      }
      if (k == "repeat" && i + 1 < w.size() && Number(w[i + 1], v) && v >= 1 && v == int(v)) {
        p.repeat = int(v);
        ++i;
        // i already stands on N, so Vec reads the three words after it.
        if (!Vec(w, i, p.step)) return Fail("repeat is: repeat N DX DY DZ");
        continue;
      }
      if (k == "around" && i + 1 < w.size() && Number(w[i + 1], v) && v >= 1 && v == int(v)) {
        p.around = int(v);
        ++i;
        // The axis is optional; without one the part's default, y, stays.
        if (i + 1 < w.size() && (w[i + 1] == "x" || w[i + 1] == "y" || w[i + 1] == "z")) p.axis = w[++i][0];
        continue;
      }
      size_t eq = k.find('=');
      // Both sides of the first equals sign must have text: "frame=white" gives frame and white,
      // while "=white" is refused.
      if (!p.use.empty() && eq != std::string::npos && eq > 0 && eq + 1 < k.size()) {
        p.recolor.emplace_back(k.substr(0, eq), k.substr(eq + 1));
        continue;
      }
      return Fail("unexpected \"" + k + "\"");
    }
    // Tested after the loop because the scale may stand anywhere among the modifiers.
    if (!p.use.empty() && !(p.scale.x == p.scale.y && p.scale.y == p.scale.z))
      return Fail("use takes a uniform scale (parts inside may stretch)");
    into.push_back(std::move(p));
  }

  std::string file_, where_;
  Library& lib_;
  std::vector<std::string>& errors_;
  Block block_ = Block::None;
  Model* model_ = nullptr;
  // Where AddPart puts the next part: the open def's list or the latest node's. Null means that
  // there is no such list.
  std::vector<Part>* parts_ = nullptr;
};

}  // namespace

bool ParseDescriptions(const std::string& text, const std::string& file, Library& lib,
                       std::vector<std::string>& errors) {
  // errors may already hold messages from earlier calls, so success means that none were added
  // here.
  const size_t before = errors.size();
  Parser p(file, lib, errors);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, which keeps the numbers in messages equal to those in the
    // text.
    ++number;
    auto w = Words(line);
    if (!w.empty()) p.Line(number, w);
  }
  p.Finish();
  return errors.size() == before;
}

bool ResolveColor(const Library& lib, const std::string& name, Color& out) {
  std::string hex = name;
  // Palette names cannot start with a hash, as IsName refuses it, so a literal colour never
  // collides with one.
  if (auto it = lib.palette.find(name); it != lib.palette.end()) hex = it->second;
  if (!IsHexColor(hex)) return false;
  uint32_t v = uint32_t(std::stoul(hex.substr(1), nullptr, 16));
  if (hex.size() == 7) {
    out = Color::FromHex(v);
  } else {
    // For #FF000080 the shift leaves FF0000 as the colour, and the low byte, 128, becomes an alpha
    // of about 0.5.
    out = Color::FromHex(v >> 8, float(v & 0xFF) / 255.0f);
  }
  return true;
}

bool CheckReferences(const Library& lib, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  Color c;
  auto color = [&](const std::string& where, const std::string& name) {
    // An empty name is a valid "none given". c is only scratch space; the resolved value is not
    // used.
    if (!name.empty() && !ResolveColor(lib, name, c)) errors.push_back(where + ": unknown colour \"" + name + "\"");
  };
  auto parts = [&](const std::vector<Part>& list) {
    for (const Part& p : list) {
      color(p.where, p.color);
      if (!p.use.empty() && !lib.defs.count(p.use)) errors.push_back(p.where + ": no def named " + p.use);
      // Only the replacement colour is looked up; the name being replaced is not checked.
      for (const auto& [from, to] : p.recolor) color(p.where, to);
    }
  };
  for (const auto& m : lib.materials) color(m.where, m.color);
  bool buildings = false;
  for (const Model& m : lib.models) buildings = buildings || m.footprintW > 0;
  if (buildings && lib.road.where.empty()) errors.push_back("models with a footprint need a \"road\" statement");
  for (const auto& [name, list] : lib.defs) parts(list);
  std::set<std::string> materials;
  for (const auto& m : lib.materials) materials.insert(m.name);
  if (!lib.road.where.empty()) {
    color(lib.road.where, lib.road.paving);
    color(lib.road.where, lib.road.kerb);
    if (!materials.count(lib.road.material)) errors.push_back(lib.road.where + ": no material named " + lib.road.material);
  }
  for (const Model& m : lib.models)
    for (const Node& n : m.nodes) {
      parts(n.parts);
      if (!n.material.empty() && !materials.count(n.material))
        errors.push_back(n.where + ": no material named " + n.material);
      if (n.material.empty() && !n.parts.empty()) errors.push_back(n.where + ": parts need a material on their node");
    }
  // Defs that reach themselves would never finish.
  std::function<bool(const std::string&, std::set<std::string>&)> cyclic = [&](const std::string& name,
                                                                               std::set<std::string>& path) {
    // path holds the defs on the current chain, so a name already in it closes a loop: with a
    // using b and b using a, the second visit to a returns true.
    if (!path.insert(name).second) return true;
    auto it = lib.defs.find(name);
    if (it != lib.defs.end())
      for (const Part& p : it->second)
        if (!p.use.empty() && cyclic(p.use, path)) return true;
    // Taken off again on the way back, so that a def used twice side by side does not count as a
    // loop.
    path.erase(name);
    return false;
  };
  for (const auto& [name, list] : lib.defs) {
    std::set<std::string> path;
    if (cyclic(name, path)) errors.push_back("def " + name + " uses itself");
  }
  return errors.size() == before;
}

}  // namespace tt::models
