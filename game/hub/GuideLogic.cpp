/*
 * Reads and sets the first-login flag, which the player store singleton holds.
 */
#include "game/hub/GuideLogic.h"

#include "Frame/store/JUserDataMgr.h"

namespace game {

bool GuideLogic::CheckLogin() { return JUserDataMgr::Instance().ISFirstLogin(); }

void GuideLogic::GuideEnd() { JUserDataMgr::Instance().SetFirstLogin(); }

}  // namespace game
