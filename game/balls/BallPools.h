#pragma once

namespace game {

// Pulls the ball module's pooled classes (Ball, CommonBall, BallNumber,
// BallTrailRender, HelpBall, HelpLine and the six special balls) into the program; the app calls it once.
void LinkBallPools();

}  // namespace game
