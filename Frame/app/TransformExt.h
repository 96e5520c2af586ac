#pragma once
#include "engine/scene/Scene.h"

struct TransformExt {
  template <class T>
  static T* GetOrAddComponent(tt::GameObject* obj) {
    return obj ? obj->GetOrAddComponent<T>() : nullptr;
  }
  template <class T>
  static T* GetOrAddComponent(tt::Transform* tran) {
    return tran ? tran->gameObject()->GetOrAddComponent<T>() : nullptr;
  }

  // World position, local or world Euler angles, each component rounded to two
  // decimals with halves to even.
  static tt::Vector3 RoundPos(const tt::Transform* tran);
  static tt::Vector3 RoundLoacAngle(const tt::Transform* tran);
  static tt::Vector3 RoundAngle(const tt::Transform* tran);
};
