#include "Frame/pools/PoolMgr.h"
#include "game/props/Props.h"

namespace game {

// Every pooled class of the module registers here, so calling LinkPropPools keeps
// the registrations in the linked program.
TT_REGISTER_POOL(HammerProp);
TT_REGISTER_POOL(DrumProp);
TT_REGISTER_POOL(GlovesProp);
TT_REGISTER_POOL(MagicProp);
TT_REGISTER_POOL(PropHelp);

void LinkPropPools() {}

}  // namespace game
