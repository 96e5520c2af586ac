/*
 * Maps a ball state to the spelling of its enumerator.
 */
#include "game/balls/BallTypes.h"

namespace game {

std::string_view BallStateName(BallState state) {
  // Without a default case, compilers that check enum switches can warn when a new state has no
  // name here.
  switch (state) {
    case BallState::None: return "None";
    case BallState::BallReadyPipeline: return "BallReadyPipeline";
    case BallState::BallIdlePipeline: return "BallIdlePipeline";
    case BallState::BallOutPipeline: return "BallOutPipeline";
    case BallState::BallReadyDown: return "BallReadyDown";
    case BallState::BallIdle: return "BallIdle";
    case BallState::Compounding: return "Compounding";
    case BallState::BeCompound: return "BeCompound";
    case BallState::Compounded: return "Compounded";
    case BallState::CompoundBall: return "CompoundBall";
    case BallState::Activite: return "Activite";
    case BallState::BallWaitReset: return "BallWaitReset";
    case BallState::ISChange: return "ISChange";
    case BallState::NeedFly: return "NeedFly";
    case BallState::Reset: return "Reset";
  }
  // Reached by values cast from outside the enum, such as 15. The views point to string literals,
  // so they stay valid for the whole run.
  return "";
}

}  // namespace game
