#pragma once
// Identity of engine objects and checked handles to them. Every GameObject and
// Component holds a slot in one registry; a Ref remembers the slot's generation, so
// a reference to a destroyed object reads as empty instead of dangling.
#include <cstdint>
#include <string>

namespace tt {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

class ObjectRegistry {
 public:
  static ObjectId Acquire();
  static void Release(ObjectId id);
  static bool Alive(ObjectId id);
  static size_t LiveCount();
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectId instanceId() const { return id_; }

 private:
  ObjectId id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->instanceId() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), id_(o.get() ? o.id() : ObjectId{}) {}

  T* get() const { return ptr_ && ObjectRegistry::Alive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  void reset() { ptr_ = nullptr; id_ = {}; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_{};
};

}  // namespace tt
