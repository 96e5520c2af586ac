#pragma once
// The main screen's bottom bar: the shop, home and rank tabs. Choosing the shop or
// rank tab raises its icon and label and shows its highlight; the tab chosen
// before it goes back down. What each tab opens is the main screen's business.
#include <array>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

class ViewBase;

namespace game {

class MainTabs {
 public:
  enum Tab : int32_t { Shop = 0, Home = 1, Rank = 2 };
  static constexpr float animTime = 0.3f;
  static constexpr float dirUp = 165;  // raised icon height
  static constexpr float dirUp2 = 50;  // raised label height
  static constexpr float iconDown = 82;
  static constexpr float scaleBig = 1.2f;

  // Finds the tabs under "P_MainBottom" and remembers the labels' home heights.
  void Bind(const ViewBase& view);
  // The built state: home chosen (its button off, the others on, its highlight shown).
  void ChooseHomeAtOnce();
  // Tab switch to `tab`: its button off, the others on; the shop or rank tab rises,
  // and every other of the two whose flag is set is lowered and its flag cleared.
  void SwitchTo(Tab tab);
  Tab chosen() const { return chosen_; }

  bool shopClick = false;
  bool rankClick = false;
  bool homeClick = false;

  struct Parts {
    tt::Button* button = nullptr;
    tt::Image* choose = nullptr;
    tt::RectTransform* icon = nullptr;
    tt::RectTransform* label = nullptr;
    float labelHome = 0;
  };
  const Parts& parts(Tab tab) const { return tabs_[tab]; }

 private:
  void Raise(Parts& p);
  void Lower(Parts& p);
  bool& Flag(Tab tab) { return tab == Shop ? shopClick : tab == Rank ? rankClick : homeClick; }

  std::array<Parts, 3> tabs_{};
  Tab chosen_ = Home;
};

}  // namespace game
