#pragma once
// Process-wide static fields that go back to their initial value on
// ProcessState::Reset, so no test inherits another's state. They read like plain
// values (const-friendly, unlike ResettableStatic) and assign like them.
#include <type_traits>
#include <utility>

#include "engine/core/ProcessState.h"
#include "engine/scene/Object.h"

template <class T>
class StaticValue {
 public:
  constexpr explicit StaticValue(T initial = T{}) : value_(std::move(initial)) {}
  const T& get() const { return value_.get(); }
  operator T() const { return get(); }
  StaticValue& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }

 private:
  mutable tt::ResettableStatic<T> value_;
};

// A handle to a scene object: reads as null once the object is gone or the process
// state is reset.
template <class T>
class StaticRef {
 public:
  T* get() const { return ref_.get().get(); }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }
  StaticRef& operator=(T* p) {
    ref_ = tt::Ref<T>(p);
    return *this;
  }
  StaticRef& operator=(const tt::Ref<T>& r) {
    ref_ = r;
    return *this;
  }
  // From a base pointer (a found Transform into a RectTransform handle): null when
  // the object is not of the handle's type.
  template <class U>
    requires(std::is_base_of_v<U, T> && !std::is_same_v<U, T>)
  StaticRef& operator=(U* p) {
    return *this = dynamic_cast<T*>(p);
  }

 private:
  mutable tt::ResettableStatic<tt::Ref<T>> ref_;
};
