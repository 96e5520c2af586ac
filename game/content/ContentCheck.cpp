#include "game/content/ContentCheck.h"

#include "engine/core/Log.h"
#include "game/content/Checker.h"
#include "game/link/Link.h"

int RunContentCheck(std::ostream& out) {
  using namespace game::content;
  // Templates and scenes name components of these modules.
  game::LinkModules();
  // The game's log lines would repeat what the problems say.
  const bool console = tt::Logger::ConsoleOn();
  tt::Logger::SetConsole(false);
  Checker c(out);
  const Tables t = Tables::Read(c);
  CheckItems(c, t);
  CheckSprites(c, t);
  CheckSounds(c, t);
  CheckRules(c, t);
  CheckShop(c, t);
  CheckMap(c, t);
  CheckLevels(c, t);
  CheckViews(c);
  CheckFiles(c);
  tt::Logger::SetConsole(console);
  return c.problems();
}
