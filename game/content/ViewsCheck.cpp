// What the code opens by name: the template of every view it can open, and the
// objects the boot and the town look up in their scenes.
#include "Frame/ui/UIView.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/ui/ViewBase.h"
#include "game/content/Checker.h"
#include "game/views/Link.h"
#include "game/views/ShopView.h"

namespace game::content {

void CheckViews(Checker& c) {
  LinkViews();
  for (int32_t id = 1;; ++id) {
    const std::string name(UIViewName(static_cast<UIView>(id)));
    if (name.empty()) break;
    if (!ViewFactory::Has(name)) continue;  // a view the game cannot open yet
    if (auto view = ViewFactory::Create(name)) NeedFile(c, view->TemplateKey(), "view " + name);
  }
  // The shop page's pack layouts and item tile.
  using Utils::Address::AddressAssetPath;
  for (int32_t type = 0; !GiftLayoutName(type).empty(); ++type)
    NeedFile(c, AddressAssetPath::Format(AddressAssetPath::GiftPath, GiftLayoutName(type)), "the shop page");
  NeedFile(c, AddressAssetPath::Format(AddressAssetPath::GiftPath, "ShopItem"), "the shop page");
  NeedScenePaths(c, "Start", {"MainScript", "MainScript/Main Camera", "MainScript/Main Camera/Effect3DCamera",
                              "MainScript/Audio Source", "MainScript/Video Player", "MainScript/UI Camera",
                              "MainScript/UI Camera/Canvas", "MainScript/Directional Light"});
  NeedScenePaths(c, "BuildScene/BuildScene", {"Camera"});
}

}  // namespace game::content
