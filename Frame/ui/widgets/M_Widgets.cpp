/*
 * Adds the framework's behaviour to the engine widgets and makes them available to templates. The
 * scroll view filters drag events before passing them to the engine's base class, and the button
 * wrapper ties an integer to its click callbacks. The two registration functions connect the
 * widgets and the sprite atlas format to the engine's registries, so they must run before a
 * template or atlas that needs them is loaded.
 */
#include "Frame/ui/widgets/M_Widgets.h"

#include "engine/assets/Assets.h"
#include "engine/core/Json.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UINode.h"

// Repeated calls for one object return the same listener, so callbacks set through an earlier call
// stay in place.
M_EventTriggerListener* M_EventTriggerListener::Get(tt::GameObject* go) {
  return go ? go->GetOrAddComponent<M_EventTriggerListener>() : nullptr;
}

void M_ScrollRect::SetBanDrag(bool ban) {
  banDrag_ = ban;
  // Stops a glide that is already under way. Lifting the ban does not bring it back.
  if (ban) StopMovement();
}

void M_ScrollRect::OnBeginDrag(tt::PointerEventData& e) {
  if (banDrag_) return;
  tt::ScrollRect::OnBeginDrag(e);
}

void M_ScrollRect::OnDrag(tt::PointerEventData& e) {
  // The ban is checked on every move, so setting it in the middle of a drag takes effect at the
  // next event.
  if (banDrag_) {
    StopMovement();
    return;
  }
  tt::ScrollRect::OnDrag(e);
}

void M_ScrollRect::OnEndDrag(tt::PointerEventData& e) {
  // The base call runs even under a ban, so a drag that began before the ban is properly ended.
  // StopMovement then removes any glide left by the release.
  tt::ScrollRect::OnEndDrag(e);
  if (banDrag_) StopMovement();
}

void M_Button::AddClick(ButtonClickBack cb) {
  tt::Button* b = btn_.get();
  if (!b || !cb) return;
  // The listener captures copies of the payload and the callback, not `this`, so it keeps working
  // after the M_Button is gone. Each AddClick adds another listener, and a dead button or an empty
  // callback is ignored.
  int data = data_;
  b->onClick.AddListener([cb = std::move(cb), data] { cb(data); });
}

void LinkFrameUIComponents() {
  tt::LinkUIComponents();
  using tt::Json;
  tt::ComponentRegistry::Register("M_GraphicRaycaster", [](tt::GameObject* go, const Json& j, std::string& err) -> tt::Component* {
    auto* c = go->AddComponent<M_GraphicRaycaster>();
    if (j.contains("enabled")) {
      if (!j["enabled"].is_boolean()) {
        err = "bad \"enabled\"";
        // The component was added before its properties were checked, so a failure must remove it
        // again. The null result with `err` set reports the failure.
        tt::GameObject::Destroy(c);
        return nullptr;
      }
      c->setEnabled(j["enabled"].get<bool>());
    }
    return c;
  });
  tt::ComponentRegistry::Register("M_EventTriggerListener", [](tt::GameObject* go, const Json&, std::string&) -> tt::Component* {
    return go->AddComponent<M_EventTriggerListener>();
  });
  // M_ScrollRect takes the ScrollRect properties plus "banDrag".
  tt::ComponentRegistry::Register("M_ScrollRect", [](tt::GameObject* go, const Json& j, std::string& err) -> tt::Component* {
    auto* c = go->AddComponent<M_ScrollRect>();
    // Lenient, unlike the two helpers below: a value that is not a string is skipped and the
    // default stays. `boolean` and `number` accept a missing key but fail on a wrong type.
    auto str = [&](const char* k, std::string& out) {
      if (j.contains(k) && j[k].is_string()) out = j[k].get<std::string>();
    };
    auto boolean = [&](const char* k, bool& out) {
      if (!j.contains(k)) return true;
      if (!j[k].is_boolean()) return false;
      out = j[k].get<bool>();
      return true;
    };
    auto number = [&](const char* k, float& out) {
      if (!j.contains(k)) return true;
      if (!j[k].is_number()) return false;
      out = j[k].get<float>();
      return true;
    };
    str("content", c->contentPath);
    str("viewport", c->viewportPath);
    bool ban = false;
    // Evaluation stops at the first bad value, which may leave the component half configured. That
    // does no harm, as it is destroyed below.
    bool ok = boolean("horizontal", c->horizontal) && boolean("vertical", c->vertical) &&
              boolean("inertia", c->inertia) && number("elasticity", c->elasticity) &&
              number("decelerationRate", c->decelerationRate) && boolean("banDrag", ban);
    if (j.contains("movementType")) {
      std::string m = j["movementType"].is_string() ? j["movementType"].get<std::string>() : "";
      if (m == "Unrestricted") c->movementType = tt::ScrollRect::MovementType::Unrestricted;
      else if (m == "Elastic") c->movementType = tt::ScrollRect::MovementType::Elastic;
      else if (m == "Clamped") c->movementType = tt::ScrollRect::MovementType::Clamped;
      else ok = false;
    }
    if (!ok) {
      err = "M_ScrollRect: bad property";
      tt::GameObject::Destroy(c);
      return nullptr;
    }
    // Applied last and through the setter, once all properties have been accepted.
    c->SetBanDrag(ban);
    return c;
  });
}

void RegisterAtlasLoader() {
  static int gen = -1;
  // Two calls in one generation register the loader once. When the generation number changes, the
  // next call registers it again.
  if (gen == tt::ProcessState::Generation()) return;
  gen = tt::ProcessState::Generation();
  tt::Assets::RegisterLoader(".spriteatlas", [](tt::LoadedAsset& asset, std::string& error) {
    auto atlas = tt::SpriteAtlas::FromText(asset.bytes, error);
    // The parser has been given `error` to fill in, so returning false is enough here.
    if (!atlas) return false;
    tt::SpriteAtlases::Register(atlas);
    asset.payload = atlas;
    asset.payloadType = typeid(tt::SpriteAtlas);
    return true;
  });
}
