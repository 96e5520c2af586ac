/*
 * Registers ball-related classes for pooling; the empty function gives other code a symbol to
 * reference, so that a linker keeps this object file and its registrations.
 */
#include "game/balls/BallPools.h"

#include "game/balls/Ball.h"
#include "game/balls/BallParts.h"
#include "game/balls/HelpBall.h"
#include "game/balls/SpecialBall.h"

namespace game {

TT_REGISTER_POOL(Ball);
TT_REGISTER_POOL(CommonBall);
TT_REGISTER_POOL(BallNumber);
TT_REGISTER_POOL(BallTrailRender);
TT_REGISTER_POOL(HelpBall);
TT_REGISTER_POOL(HelpLine);
TT_REGISTER_POOL(BombBall);
TT_REGISTER_POOL(MissileBall);
TT_REGISTER_POOL(StarBall);
TT_REGISTER_POOL(BottleBall);
TT_REGISTER_POOL(GoldBall);
TT_REGISTER_POOL(TrophyBall);

void LinkBallPools() {}

}  // namespace game
