/*
 * Works out whether a component is active and calls OnEnable or OnDisable when its own switch
 * changes that.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Hooks.h"
#include "engine/scene/World.h"

namespace tt {

Component::~Component() { World::Get().Unregister(this); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already stored, so GameObject reads it when it later wakes or activates this
  // component.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
  if (on)
    Guarded("OnEnable", this, [&] { OnEnable(); });
  else
    Guarded("OnDisable", this, [&] { OnDisable(); });
}

}  // namespace tt
