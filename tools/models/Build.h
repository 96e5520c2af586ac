#pragma once
// From descriptions to files: each described template with its Model subtree
// made anew, and the material files. Nothing is written here; the caller compares
// the outputs with what is on disk or writes them.
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "tools/models/Describe.h"

namespace tt::models {

// Town cells: 2.4 apart, a 0.6 road strip in each, so a footprint of n cells
// spans n x 2.4 - 0.6 around its centre.
constexpr float kCell = 2.4f;
constexpr float kRoad = 0.6f;
inline float FootprintSpan(int cells) { return cells * kCell - kRoad; }

struct Output {
  std::string path;  // under the asset root
  std::string text;
};

// Where a description's material is written, as templates name it.
std::string MaterialPath(const std::string& name);

// The "Model" node a description makes: its nodes with their transforms, one
// mesh of merged parts and one renderer per node, every node on `layer`.
bool GenerateModel(const Library& lib, const Model& model, const std::string& layer, OrderedJson& out,
                   std::vector<std::string>& errors);

// Lays a generated Model node over the template's own. The tool owns the meshes
// and renderers of the nodes it describes and their transforms; nodes holding
// nothing but meshes that it no longer describes go; every other component and
// node (animators, effects, behaviours someone added) stays where it is.
void MergeModel(OrderedJson& existing, const OrderedJson& generated);

// Reads and checks every *.models file of `artDir`, in name order.
bool LoadLibrary(const std::string& artDir, Library& lib, std::vector<std::string>& errors);

// Every file the descriptions make, reading the templates under `assetRoot`.
bool BuildOutputs(const Library& lib, const std::string& assetRoot, std::vector<Output>& out,
                  std::vector<std::string>& errors);

// The outputs whose file under `assetRoot` is missing or differs.
std::vector<const Output*> Stale(const std::vector<Output>& outputs, const std::string& assetRoot);

}  // namespace tt::models
