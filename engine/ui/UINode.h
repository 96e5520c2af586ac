#pragma once
// UI nodes from JSON templates. A template node with a "rect" object is a UI node:
// the loader creates it with CreateUINode and then adds its components through the
// ComponentRegistry ("Canvas", "CanvasGroup", "GraphicRaycaster", "RectMask2D",
// "Image", "Text", "Button", "InputField", "ScrollRect", "PointerListener").
// The format is described in /work/briefs/ui-template-format.md.
//
//   "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
//            "anchoredPosition": [0, -40], "sizeDelta": [0, 200],
//            "z": 0, "scale": [1, 1, 1], "rotation": [0, 0, 15]}
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace tt {

class RectTransform;

// A new root object with a RectTransform set from `rect` (may be null or empty for
// the defaults). On a bad value logs nothing, sets `error` and still returns the
// node with the values that were good, so one typo does not lose a whole view.
GameObject* CreateUINode(const std::string& name, const nlohmann::json& rect, std::string& error);
GameObject* CreateUINode(const std::string& name, const nlohmann::json& rect = nlohmann::json::object());
// Applies a "rect" object to an existing RectTransform. False (and `error`) on a bad value.
bool ApplyRectJson(RectTransform* rt, const nlohmann::json& rect, std::string& error);

// Registers the UI component factories; the app and tests call it once (static
// libraries drop self-registering files that nothing references).
void LinkUIComponents();

// JSON readers shared by the factories. Each returns false on a malformed value.
bool ReadVector2(const nlohmann::json& j, Vector2& out);
bool ReadVector3(const nlohmann::json& j, Vector3& out);

}  // namespace tt
