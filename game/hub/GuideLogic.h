#pragma once
// The first-login flag of the player store, which the HUD's drag guide in level 1
// follows.
namespace game {

class GuideLogic {
 public:
  // True while the player has not finished the first drag guide.
  static bool CheckLogin();
  static void GuideEnd();
};

}  // namespace game
