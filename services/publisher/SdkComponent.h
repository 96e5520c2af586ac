#pragma once
// A bridge manager: a component on "TavroSDKManager" that is its class's instance
// from the moment the engine creates it until it is destroyed. Before that the
// instance is null and callers skip it.
#include "engine/core/ProcessState.h"
#include "engine/scene/Scene.h"

namespace TavroSDK {

template <class T>
class SdkComponent : public tt::Component {
 public:
  static T* Instance() { return s_instance.get(); }
  void Awake() override { s_instance = static_cast<T*>(this); }
  void OnDestroy() override {
    if (s_instance.get() == this) s_instance = nullptr;
  }

 private:
  static inline tt::ResettableStatic<T*> s_instance{nullptr};
};

}  // namespace TavroSDK
