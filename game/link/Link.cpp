/*
 * Gathers the registration of component types, the atlas loader and the object pools behind one
 * call.
 */
#include "game/link/Link.h"

#include "Frame/app/AppComponents.h"
#include "Frame/ui/widgets/M_Widgets.h"
#include "engine/anim/AnimComponents.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VideoPlayer.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "engine/ui/UINode.h"
#include "game/balls/BallPools.h"
#include "game/balls/KeepUpright.h"
#include "game/entities/EntityBase.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/Props.h"

namespace game {

// Engine types are linked first, then the app's and frame's, then the game's own. A new module
// needs its call here, or programs that rely on this function alone run without it.
void LinkModules() {
  tt::LinkAssetComponents();
  tt::LinkUIComponents();
  tt::LinkPhysicsComponents();
  tt::LinkRenderComponents();
  tt::LinkAnimComponents();
  tt::LinkAudioComponents();
  tt::LinkVideoComponents();
  LinkAppComponents();
  LinkFrameUIComponents();
  RegisterAtlasLoader();
  LinkEntityComponents();
  LinkEntityPools();
  LinkBallPools();
  LinkBallComponents();
  LinkObstaclePools();
  LinkPropPools();
}

}  // namespace game
