#pragma once
// Object templates and scenes: JSON trees of named objects.
//
//   {"name": "Ball", "active": true, "layer": "Entity", "tag": "Ball",
//    "position": [0, 0, 0], "euler": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Camera", "fieldOfView": 42}],
//    "children": [ ...objects of the same form... ]}
//
// A scene file is {"objects": [ ...root objects... ]}. Every field but "name" is
// optional. Parsing checks the whole tree (shape, numbers, layer names, component
// types known to the ComponentRegistry) so a bad file is rejected with its name and
// the fault before anything is created.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace tt {

class ObjectTemplate {
 public:
  // Deepest nesting accepted; keeps hostile files from exhausting the stack.
  static constexpr int kMaxDepth = 64;

  static std::shared_ptr<const ObjectTemplate> Parse(std::string_view text, const std::string& file,
                                                     std::string& error);
  static std::shared_ptr<const ObjectTemplate> FromJson(nlohmann::json node, const std::string& file,
                                                        std::string& error);

  // Builds the tree at the World's root. On a component that refuses its
  // properties the partial tree is destroyed and null returned with `error` set.
  GameObject* Instantiate(std::string& error) const { return Instantiate(nullptr, error); }
  // The same, built under `parent` (an inactive parent keeps every component
  // asleep until the instance is moved out).
  GameObject* Instantiate(Transform* parent, std::string& error) const;

  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return root_; }
  // Whether "a/b/c" names a descendant (by child names) of the root object.
  bool HasPath(std::string_view path) const;
  const std::string& rootName() const;

 private:
  std::string file_;
  nlohmann::json root_;
};

class SceneFile {
 public:
  static std::shared_ptr<const SceneFile> Parse(std::string_view text, const std::string& file, std::string& error);
  // Builds every root object; all or nothing.
  bool Instantiate(std::vector<GameObject*>& roots, std::string& error) const;
  const std::string& file() const { return file_; }
  const std::vector<std::shared_ptr<const ObjectTemplate>>& objects() const { return objects_; }
  // The first object, depth first, with this name (a root or any descendant).
  bool HasObject(std::string_view name) const;
  // Whether `path` ("boardTop/TextLeft") exists below some object named like its
  // first segment.
  bool HasPath(std::string_view path) const;

 private:
  std::string file_;
  std::vector<std::shared_ptr<const ObjectTemplate>> objects_;
};

// Reads "position"-like arrays: exactly `n` finite numbers.
bool ReadFloats(const nlohmann::json& v, float* out, int n);

// Registers the engine's own component factories ("Camera"). Idempotent.
void LinkAssetComponents();

}  // namespace tt
