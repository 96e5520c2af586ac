/*
 * Parses JSON into shared, read-only templates and scenes, and builds live objects from them. Text
 * goes through ParseJson and then Validate, and only a tree that passes is stored; a scene is a
 * list of such templates, one per root. Build and the name searches rely on that check and read
 * names without testing them again. Component properties and "rect" values are judged only in
 * Build, where a refusal makes Instantiate destroy the partial tree.
 */
#include "engine/assets/Template.h"

#include "engine/ui/UINode.h"

#include <cmath>

#include "engine/core/Json.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Layers.h"

namespace tt {

using Json = nlohmann::json;

// Sizes above 1e9 are refused, measured as double before the narrowing to float. On false, `out`
// may already hold the first few numbers.
bool ReadFloats(const Json& v, float* out, int n) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
  for (int i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    double d = v[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

namespace {

// Checks one node and its subtree; `where` is the node's path for messages.
bool Validate(const Json& node, const std::string& where, int depth, std::string& error) {
  // The root is depth 0, so depth 64 still passes and 65 is refused. Testing before the recursion
  // below bounds the stack.
  if (depth > ObjectTemplate::kMaxDepth) {
    error = "objects nested deeper than " + std::to_string(ObjectTemplate::kMaxDepth) + " at " + where;
    return false;
  }
  if (!node.is_object()) {
    error = "object expected at " + where;
    return false;
  }
  auto nameIt = node.find("name");
  if (nameIt == node.end() || !nameIt->is_string()) {
    error = "\"name\" (text) missing at " + where;
    return false;
  }
  // Paths grow from the root, as in "/Ball/Shadow"; faults found before the name is known report
  // the parent's path.
  const std::string here = where + "/" + nameIt->get<std::string>();
  float v[3];
  for (const char* key : {"position", "euler", "scale"}) {
    auto it = node.find(key);
    if (it != node.end() && !ReadFloats(*it, v, 3)) {
      error = std::string("\"") + key + "\" must be three numbers at " + here;
      return false;
    }
  }
  if (auto it = node.find("active"); it != node.end() && !it->is_boolean()) {
    error = "\"active\" must be true or false at " + here;
    return false;
  }
  if (auto it = node.find("tag"); it != node.end() && !it->is_string()) {
    error = "\"tag\" must be text at " + here;
    return false;
  }
  if (auto it = node.find("layer"); it != node.end()) {
    if (!it->is_string() || Layers::NameToLayer(it->get<std::string>()) < 0) {
      error = "unknown layer " + it->dump() + " at " + here;
      return false;
    }
  }
  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) {
      error = "\"components\" must be a list at " + here;
      return false;
    }
    for (auto& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        error = "component without \"type\" at " + here;
        return false;
      }
      const std::string type = c["type"].get<std::string>();
      if (!ComponentRegistry::Find(type)) {
        error = "unknown component type \"" + type + "\" at " + here;
        return false;
      }
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) {
      error = "\"children\" must be a list at " + here;
      return false;
    }
    for (auto& child : *it)
      if (!Validate(child, here, depth + 1, error)) return false;
  }
  return true;
}

// `error` must be empty on entry, as any text in it means failure. The object is returned even
// then, with the nodes built so far attached, so the caller can destroy the whole tree through its
// top.
GameObject* Build(const Json& node, Transform* parent, std::string& error) {
  // A node with a "rect" is a UI node: a RectTransform whose rect fields win over
  // position, euler and scale.
  auto rect = node.find("rect");
  GameObject* go = nullptr;
  if (rect != node.end()) {
    std::string why;
    go = CreateUINode(node["name"].get<std::string>(), *rect, why);
    // go is used even after a refusal, so CreateUINode has to return an object along with `why`.
    if (!why.empty()) error = "bad \"rect\" on \"" + go->name() + "\": " + why;
  } else {
    go = GameObject::Create(node["name"].get<std::string>());
  }
  Transform* t = go->transform();
  // Parenting comes before the components are added, so they stay asleep under an inactive parent.
  // It also comes before the error return, so a refused child is destroyed along with its parent.
  if (parent) t->SetParent(parent, false);
  if (!error.empty()) return go;
  float v[3];
  if (rect == node.end()) {
    if (auto it = node.find("position"); it != node.end() && ReadFloats(*it, v, 3)) t->setLocalPosition({v[0], v[1], v[2]});
    if (auto it = node.find("euler"); it != node.end() && ReadFloats(*it, v, 3)) t->setLocalEulerAngles({v[0], v[1], v[2]});
    if (auto it = node.find("scale"); it != node.end() && ReadFloats(*it, v, 3)) t->setLocalScale({v[0], v[1], v[2]});
  }
  if (auto it = node.find("layer"); it != node.end()) go->setLayer(Layers::NameToLayer(it->get<std::string>()));
  if (auto it = node.find("tag"); it != node.end()) go->setTag(it->get<std::string>());
  if (auto it = node.find("components"); it != node.end()) {
    for (auto& c : *it) {
      const std::string type = c["type"].get<std::string>();
      // Factories run before this node's children are built, so they cannot find them yet.
      const ComponentRegistry::Factory* f = ComponentRegistry::Find(type);
      std::string why;
      if (!f || !(*f)(go, c, why)) {
        error = "component \"" + type + "\" on \"" + go->name() + "\" rejected: " + (why.empty() ? "no factory" : why);
        return go;
      }
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    for (auto& child : *it) {
      Build(child, t, error);
      if (!error.empty()) return go;
    }
  }
  // Deactivate last, so components built above see a consistent tree.
  if (auto it = node.find("active"); it != node.end() && !it->get<bool>()) go->SetActive(false);
  return go;
}

// Looks at direct children only; among equal names the first one wins.
const Json* FindChild(const Json& node, std::string_view name) {
  auto it = node.find("children");
  if (it == node.end()) return nullptr;
  for (auto& c : *it)
    if (c["name"].get_ref<const std::string&>() == name) return &c;
  return nullptr;
}

bool NodeHasPath(const Json& node, std::string_view path) {
  const Json* cur = &node;
  // For "boardTop/TextLeft" the first pass takes "boardTop" and leaves "TextLeft"; the second
  // finds no slash, takes what is left and empties the path. An empty path is true at once.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    cur = FindChild(*cur, seg);
    if (!cur) return false;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return true;
}

// Tests the node itself before its children, so a parent wins over a descendant of the same name.
const Json* FindNamed(const Json& node, std::string_view name) {
  if (node["name"].get_ref<const std::string&>() == name) return &node;
  if (auto it = node.find("children"); it != node.end())
    for (auto& c : *it)
      if (const Json* f = FindNamed(c, name)) return f;
  return nullptr;
}

Json ParseJson(std::string_view text, const std::string& file, std::string& error) {
  // An object nests two levels per generation ("children" arrays of objects).
  Json doc = ParseJsonNested(text, 2 * ObjectTemplate::kMaxDepth + 8, error);
  if (doc.is_discarded()) error = file + ": " + error;
  return doc;
}

}  // namespace

std::shared_ptr<const ObjectTemplate> ObjectTemplate::Parse(std::string_view text, const std::string& file,
                                                            std::string& error) {
  Json doc = ParseJson(text, file, error);
  if (doc.is_discarded()) return nullptr;
  return FromJson(std::move(doc), file, error);
}

std::shared_ptr<const ObjectTemplate> ObjectTemplate::FromJson(Json node, const std::string& file,
                                                               std::string& error) {
  LinkAssetComponents();
  std::string why;
  if (!Validate(node, "", 0, why)) {
    error = file + ": " + why;
    return nullptr;
  }
  auto t = std::make_shared<ObjectTemplate>();
  t->file_ = file;
  t->root_ = std::move(node);
  return t;
}

GameObject* ObjectTemplate::Instantiate(Transform* parent, std::string& error) const {
  // A fresh string, because Build takes any text as a failure and the caller's `error` may hold an
  // older message.
  std::string why;
  GameObject* go = Build(root_, parent, why);
  if (!why.empty()) {
    GameObject::DestroyImmediate(go);
    error = file_ + ": " + why;
    return nullptr;
  }
  return go;
}

bool ObjectTemplate::HasPath(std::string_view path) const { return NodeHasPath(root_, path); }

const std::string& ObjectTemplate::rootName() const { return root_["name"].get_ref<const std::string&>(); }

std::shared_ptr<const SceneFile> SceneFile::Parse(std::string_view text, const std::string& file, std::string& error) {
  Json doc = ParseJson(text, file, error);
  if (doc.is_discarded()) return nullptr;
  // An empty list is accepted: such a scene has no roots, and Instantiate returns true.
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    error = file + ": a scene is {\"objects\": [...]}";
    return nullptr;
  }
  auto scene = std::make_shared<SceneFile>();
  scene->file_ = file;
  for (auto& node : doc["objects"]) {
    // Each node is moved out of doc, not copied. One bad object refuses the whole scene.
    auto t = ObjectTemplate::FromJson(std::move(node), file, error);
    if (!t) return nullptr;
    scene->objects_.push_back(std::move(t));
  }
  return scene;
}

bool SceneFile::Instantiate(std::vector<GameObject*>& roots, std::string& error) const {
  // Marks where this scene's roots begin, so entries the caller already had survive a failure.
  // With 2 in `roots` and the third object failing, indices 2 and 3 are destroyed and the size
  // returns to 2; the failing object was already destroyed by its template.
  size_t first = roots.size();
  for (auto& t : objects_) {
    GameObject* go = t->Instantiate(error);
    if (!go) {
      for (size_t i = first; i < roots.size(); ++i) GameObject::DestroyImmediate(roots[i]);
      roots.resize(first);
      return false;
    }
    roots.push_back(go);
  }
  return true;
}

bool SceneFile::HasObject(std::string_view name) const {
  for (auto& t : objects_)
    if (FindNamed(t->json(), name)) return true;
  return false;
}

bool SceneFile::HasPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // A bare name leaves `rest` empty, and the answer is then the same as HasObject gives.
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& t : objects_)
    if (const Json* n = FindNamed(t->json(), head); n && NodeHasPath(*n, rest)) return true;
  return false;
}

}  // namespace tt
