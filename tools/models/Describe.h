#pragma once
// Model descriptions: the compact text the artists edit (art/models/*.models),
// read into a Library. One statement per line; "# " (a hash and a blank) starts a
// comment, "#RRGGBB" is a colour.
//
//   palette                          named colours, shared by every file
//     brick #C8553D
//   end
//   material paint lit smooth 0.35   assets/Materials/Models/paint.mat
//   road road paving kerb            the road strip every building gets (below)
//   def window                       a reusable group of parts
//     box 0.34 0.42 0.04 color frame
//   end
//   model Builds/House_14001 footprint 1x1     the template's Model subtree
//     node Model/Build material paint          a node and the renderer it carries
//       box 1.5 1.1 1.3 at 0 0.55 0 color brick
//       use window at -0.4 0.6 -0.66 frame=white
//   end
//
// Parts: box W H D | rbox W H D [corner] | sphere R | cyl R H | cone R RTOP H |
// capsule R H | torus R TUBE | prism W H D [ridge] | star R INNER DEPTH [bulge] |
// lathe r,y r,y ... | quad W H, then any of: at X Y Z, rot X Y Z (degrees),
// scale S | scale X Y Z, color C, seg N, rings N, sides N, points N, corners N,
// flat, repeat N DX DY DZ (N copies, each DX DY DZ further), around N [x|y|z]
// (N copies turned evenly about that axis through the origin).
// "use NAME" places a def with the same modifiers (a uniform scale only) and
// recolours it with FROM=TO pairs.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tt::models {

struct Part {
  std::string shape;                // a shape word above, or empty for a `use`
  std::vector<float> args;          // its positional numbers
  std::vector<Vector2> profile;     // lathe points
  std::string use;                  // the def a `use` places
  std::vector<std::pair<std::string, std::string>> recolor;  // `use` only
  Vector3 position{}, euler{}, scale{1, 1, 1};
  std::string color;                // palette name or #hex; empty: white
  std::map<std::string, int> counts;  // seg, rings, sides, points, corners
  bool flat = false;
  int repeat = 1;
  Vector3 step{};
  int around = 1;
  char axis = 'y';
  std::string where;  // "file:line", for messages
};

struct Node {
  std::string path;      // "Model" or "Model/Build/Sails"
  std::string material;  // empty: a node without a renderer
  bool hasPosition = false, hasEuler = false, hasScale = false;
  Vector3 position{}, euler{}, scale{1, 1, 1};
  std::vector<Part> parts;
  std::string where;
};

struct Model {
  std::string path;          // template path under assets/Prefabs, without ".prefab"
  int footprintW = 0, footprintH = 0;  // buildings: cells along x and z
  float ballRadius = 0;      // balls: every vertex within this of the origin
  std::vector<Node> nodes;
  std::string where;
};

struct MaterialDesc {
  std::string name, shader = "Lit";
  float smoothness = -1;  // negative: the shader's default
  std::string color;      // palette name or #hex; empty: white
  int queue = -1;
  bool doubleSided = false;
  std::string where;
};

// Buildings (models with a footprint) get a node Model/Road: the road strip of
// their cells, along the footprint's -x and +z sides, in this material and these
// colours.
struct RoadDesc {
  std::string material, paving, kerb;
  std::string where;  // empty: not given
};

struct Library {
  std::map<std::string, std::string> palette;  // name -> "#RRGGBB[AA]"
  std::vector<MaterialDesc> materials;
  RoadDesc road;
  std::map<std::string, std::vector<Part>> defs;
  std::vector<Model> models;
};

// Adds one file's statements to `lib`. Returns false with "file:line: why" lines
// in `errors`; names already defined by an earlier file are errors too.
bool ParseDescriptions(const std::string& text, const std::string& file, Library& lib,
                       std::vector<std::string>& errors);

// Checks what parsing one file at a time cannot: every use, colour and material
// is defined and defs do not use themselves.
bool CheckReferences(const Library& lib, std::vector<std::string>& errors);

// "#RRGGBB", "#RRGGBBAA" or a palette name to a colour.
bool ResolveColor(const Library& lib, const std::string& name, Color& out);

}  // namespace tt::models
