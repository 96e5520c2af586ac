#pragma once
// The scene tree: game objects with a transform and components, parented into a
// hierarchy. Roots belong to the World; a child belongs to its parent. Destruction
// is deferred to the end of the frame; references across frames use Ref<T>.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
