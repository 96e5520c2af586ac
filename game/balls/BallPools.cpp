#include "game/balls/BallPools.h"

#include "game/balls/Ball.h"
#include "game/balls/BallParts.h"
#include "game/balls/HelpBall.h"

namespace game {

TT_REGISTER_POOL(Ball);
TT_REGISTER_POOL(CommonBall);
TT_REGISTER_POOL(BallNumber);
TT_REGISTER_POOL(BallTrailRender);
TT_REGISTER_POOL(HelpBall);
TT_REGISTER_POOL(HelpLine);

void LinkBallPools() {}

}  // namespace game
