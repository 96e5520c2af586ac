/*
 * Builds UI nodes and their components from JSON templates. CreateUINode makes a game object with
 * a RectTransform and lets ApplyRectJson fill in the layout. LinkUIComponents registers one
 * factory per component type; most of them add the component, read its properties through a Props
 * reader that collects errors, and end in Finish, which returns the component or destroys it.
 * Properties are written over a live component, so a missing key keeps what its constructor set
 * unless the factory supplies its own default.
 */
#include "engine/ui/UINode.h"

#include "engine/scene/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Widgets.h"

namespace tt {

using nlohmann::json;

// Both vector readers check everything before writing, so `out` is unchanged when they return
// false.
bool ReadVector2(const json& j, Vector2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

bool ReadVector3(const json& j, Vector3& out) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

// A bad key does not stop the reading: the remaining keys are still applied, the result is false
// and `error` describes the last failure. A null rectangle is valid and changes nothing; a null
// `rt` returns false without setting `error`.
bool ApplyRectJson(RectTransform* rt, const json& r, std::string& error) {
  if (!rt) return false;
  if (r.is_null()) return true;
  if (!r.is_object()) {
    error = "\"rect\" is not an object";
    return false;
  }
  bool ok = true;
  auto v2 = [&](const char* key, auto setter) {
    if (!r.contains(key)) return;
    Vector2 v;
    if (ReadVector2(r[key], v)) setter(v);
    else {
      error = std::string("rect: bad \"") + key + "\"";
      ok = false;
    }
  };
  // Starts from the current anchors so that a template may give only one of them, and sets both in
  // one call so the node is laid out once, not with one new and one old anchor.
  Vector2 amin = rt->anchorMin(), amax = rt->anchorMax();
  v2("anchorMin", [&](Vector2 v) { amin = v; });
  v2("anchorMax", [&](Vector2 v) { amax = v; });
  rt->setAnchors(amin, amax);
  v2("pivot", [&](Vector2 v) { rt->setPivot(v); });
  v2("sizeDelta", [&](Vector2 v) { rt->setSizeDelta(v); });
  v2("anchoredPosition", [&](Vector2 v) { rt->setAnchoredPosition(v); });
  if (r.contains("z")) {
    if (r["z"].is_number()) {
      // z is not part of the anchored layout; Apply carries it over. Reading the position after
      // the layout keys keeps their x and y, so writing it back leaves the anchored position as it
      // was.
      Vector3 p = rt->localPosition();
      p.z = r["z"].get<float>();
      rt->setLocalPosition(p);
    } else {
      error = "rect: bad \"z\"";
      ok = false;
    }
  }
  auto v3 = [&](const char* key, auto setter) {
    if (!r.contains(key)) return;
    Vector3 v;
    if (ReadVector3(r[key], v)) setter(v);
    else {
      error = std::string("rect: bad \"") + key + "\"";
      ok = false;
    }
  };
  v3("scale", [&](Vector3 v) { rt->setLocalScale(v); });
  v3("rotation", [&](Vector3 v) { rt->setLocalEulerAngles(v); });
  return ok;
}

GameObject* CreateUINode(const std::string& name, const json& rect, std::string& error) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  go->setLayer(Layers::UI);
  // The result is not used: the node is returned even when the rectangle is bad. `error` is not
  // cleared on success, so a caller that wants to detect failure must pass in an empty string.
  ApplyRectJson(static_cast<RectTransform*>(go->transform()), rect, error);
  return go;
}

GameObject* CreateUINode(const std::string& name, const json& rect) {
  // For callers that accept the node as it is; the error text is dropped.
  std::string error;
  return CreateUINode(name, rect, error);
}

namespace {

// Small typed readers: a missing key keeps the default, a wrong type is an error.
struct Props {
  // Props holds references to the factory's arguments, so it must not outlive the call.
  const json& j;
  std::string& error;
  bool ok = true;
  // Reading goes on after a failure, so with several bad keys the message names the last one,
  // while `ok` stays false.
  void Fail(const char* key) {
    ok = false;
    error = std::string("bad \"") + key + "\"";
  }
  void Bool(const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (j[key].is_boolean()) out = j[key].get<bool>();
    else Fail(key);
  }
  void Float(const char* key, float& out) {
    if (!j.contains(key)) return;
    if (j[key].is_number()) out = j[key].get<float>();
    else Fail(key);
  }
  void Int(const char* key, int& out) {
    if (!j.contains(key)) return;
    // Only JSON integers pass: 3 is accepted, 3.0 is an error.
    if (j[key].is_number_integer()) out = j[key].get<int>();
    else Fail(key);
  }
  void String(const char* key, std::string& out) {
    if (!j.contains(key)) return;
    if (j[key].is_string()) out = j[key].get<std::string>();
    else Fail(key);
  }
  void ColorOf(const char* key, Color& out) {
    if (!j.contains(key)) return;
    if (!ParseColor(j[key], out)) Fail(key);
  }
  // The position of the name in the table becomes the enum value, and N comes from the table
  // itself. "Clamped" is entry 2 of kMovement and so gives MovementType::Clamped. The match is
  // exact, including case, and an unknown name is an error.
  template <class E, size_t N>
  void Enum(const char* key, E& out, const char* const (&names)[N]) {
    if (!j.contains(key)) return;
    if (!j[key].is_string()) return Fail(key);
    std::string s = j[key].get<std::string>();
    for (size_t i = 0; i < N; ++i)
      if (s == names[i]) {
        out = static_cast<E>(i);
        return;
      }
    Fail(key);
  }
};

template <class T>
T* Add(GameObject* go) {
  return go->AddComponent<T>();
}

// A failed property removes the half-made component so the loader reports it.
template <class T>
Component* Finish(T* c, Props& p, std::string& error) {
  if (p.ok) return c;
  GameObject::Destroy(c);
  return nullptr;
}

void ReadGraphic(Graphic* g, Props& p) {
  Color c = g->color();
  p.ColorOf("color", c);
  // A separate "alpha" overrides the alpha inside "color"; without it the colour's own value
  // stays. "#FF000080" with "alpha": 1 ends up opaque.
  float alpha = c.a;
  p.Float("alpha", alpha);
  c.a = alpha;
  g->setColor(c);
  p.Bool("raycastTarget", g->raycastTarget);
  bool enabled = true;
  p.Bool("enabled", enabled);
  g->setEnabled(enabled);
}

// Enum casts the index directly, so the order in these tables must follow the order of the
// enumerators. Adding or moving an enumerator means changing its table too.
const char* const kImageTypes[] = {"Simple", "Sliced", "Tiled", "Filled"};
const char* const kFillMethods[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
const char* const kAnchors[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
const char* const kRenderModes[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
const char* const kContentTypes[] = {"Standard", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Name"};
const char* const kMovement[] = {"Unrestricted", "Elastic", "Clamped"};

bool g_linked = false;

}  // namespace

void LinkUIComponents() {
  // Repeated calls do nothing, so each factory is registered here only once.
  if (g_linked) return;
  g_linked = true;

  ComponentRegistry::Register("Canvas", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<Canvas>(go);
    p.Enum("renderMode", c->renderMode, kRenderModes);
    p.Int("sortingOrder", c->sortingOrder);
    p.Float("planeDistance", c->planeDistance);
    std::string cam;
    p.String("camera", cam);  // a scene path, e.g. "MainScript/UI Camera"
    // The camera is looked up while the component is being made, so it must already exist at that
    // path. If the path finds no object, worldCamera is left alone and no error is reported.
    if (!cam.empty())
      if (GameObject* o = GameObject::Find(cam)) c->worldCamera = o->GetComponent<Camera>();
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("CanvasGroup", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<CanvasGroup>(go);
    p.Float("alpha", c->alpha);
    p.Bool("interactable", c->interactable);
    p.Bool("blocksRaycasts", c->blocksRaycasts);
    p.Bool("ignoreParentGroups", c->ignoreParentGroups);
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("GraphicRaycaster", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<GraphicRaycaster>(go);
    bool enabled = true;
    p.Bool("enabled", enabled);
    c->setEnabled(enabled);
    return Finish(c, p, err);
  });
  // Takes no properties, so its JSON is ignored and there is nothing for Finish to check.
  ComponentRegistry::Register("RectMask2D", [](GameObject* go, const json&, std::string&) -> Component* {
    return Add<RectMask2D>(go);
  });
  ComponentRegistry::Register("Image", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<Image>(go);
    ReadGraphic(c, p);
    std::string sprite;
    p.String("sprite", sprite);
    if (!sprite.empty() && !c->SetSpriteByName(sprite)) {
      // A template may name a sprite of an atlas loaded later: keep a placeholder
      // with that name so "contains" tests and native sizes still work.
      Sprite s;
      auto slash = sprite.find('/');
      // "Aims/icon_heart" becomes "icon_heart". The placeholder's other fields keep the Sprite
      // defaults, such as a size of 100 by 100 and an empty atlas name.
      s.name = slash == std::string::npos ? sprite : sprite.substr(slash + 1);
      c->setSprite(std::make_shared<const Sprite>(std::move(s)));
    }
    p.Enum("imageType", c->type, kImageTypes);
    p.Enum("fillMethod", c->fillMethod, kFillMethods);
    p.Int("fillOrigin", c->fillOrigin);
    p.Bool("fillClockwise", c->fillClockwise);
    p.Bool("preserveAspect", c->preserveAspect);
    float fill = 1;
    p.Float("fillAmount", fill);
    c->setFillAmount(fill);
    bool native = false;
    p.Bool("nativeSize", native);
    // Comes after the sprite has been set, because the native size is the sprite's.
    if (native) c->SetNativeSize();
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("Text", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<Text>(go);
    ReadGraphic(c, p);
    std::string text;
    p.String("text", text);
    c->setText(text);
    // Size, alignment and wrap sit behind setters, while Props writes to a plain variable. Each is
    // therefore read, possibly overwritten and set again, so a missing key hands back the current
    // value.
    float size = c->fontSize();
    p.Float("fontSize", size);
    c->setFontSize(size);
    TextAnchor a = c->alignment();
    p.Enum("alignment", a, kAnchors);
    c->setAlignment(a);
    bool wrap = c->wrap();
    p.Bool("wrap", wrap);
    c->setWrap(wrap);
    p.Bool("bestFit", c->resizeTextForBestFit);
    p.Float("minSize", c->resizeTextMinSize);
    p.Float("maxSize", c->resizeTextMaxSize);
    p.Float("lineSpacing", c->lineSpacing);
    p.String("font", c->font);
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("Button", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<Button>(go);
    // Unlike the colours, which keep the component's own defaults, a missing "interactable"
    // explicitly sets true.
    bool inter = true;
    p.Bool("interactable", inter);
    p.ColorOf("pressedColor", c->pressedColor);
    p.ColorOf("disabledColor", c->disabledColor);
    c->setInteractable(inter);
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("InputField", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<InputField>(go);
    p.Int("characterLimit", c->characterLimit);
    p.Enum("contentType", c->contentType, kContentTypes);
    p.Bool("multiLine", c->multiLine);
    p.String("textComponent", c->textComponentPath);
    p.String("placeholder", c->placeholderPath);
    std::string text;
    p.String("text", text);
    // Set after the character limit and content type, so those are already in place when the text
    // arrives. A missing or empty text leaves the field untouched.
    if (!text.empty()) c->setText(text);
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("ScrollRect", [](GameObject* go, const json& j, std::string& err) -> Component* {
    Props p{j, err};
    auto* c = Add<ScrollRect>(go);
    // Only the paths are stored; ScrollRect resolves them on first use, so the children they name
    // may be created after this component.
    p.String("content", c->contentPath);
    p.String("viewport", c->viewportPath);
    p.Bool("horizontal", c->horizontal);
    p.Bool("vertical", c->vertical);
    p.Enum("movementType", c->movementType, kMovement);
    p.Float("elasticity", c->elasticity);
    p.Bool("inertia", c->inertia);
    p.Float("decelerationRate", c->decelerationRate);
    return Finish(c, p, err);
  });
  ComponentRegistry::Register("PointerListener", [](GameObject* go, const json&, std::string&) -> Component* {
    return Add<PointerListener>(go);
  });
}

}  // namespace tt
