#pragma once
// Pools of reusable objects, one per pool type. An object is taken with Get, used,
// and given back with Reset instead of being destroyed; given-back objects are
// handed out again first in, first out.
//
// Ownership: pooled objects are shared. The pool owns the queued ones, game code
// owns the active ones (std::shared_ptr). Dispose retires an object for good: it
// runs the object's Dispose (which releases its scene object), drops the pool's
// claim and the pool never hands it out again; its memory goes once the last
// holder lets go, so a caller may still read it right after disposing it.
//
// Handles across frames: every object carries a generation that goes up each time
// it is given back and when it is disposed. PoolHandle<T> remembers the generation
// it was taken at and reads null once the object was given back, disposed, or
// handed out again to someone else. Use it wherever game code keeps a pooled object
// for later frames (a ball's merge partner, a target), never a raw pointer.
//
// Classes: a pool creates objects through the factory registered for its type.
// Every class that implements IPool registers itself in its own .cpp:
//     TT_REGISTER_POOL(CommonBall);          // PoolType::CommonBall -> new CommonBall
// (the class name must equal the PoolType value's name), and its module offers a
// `LinkXxxPools()` function the app calls once, because static libraries drop
// object files nothing refers to. PoolMgr::MissingFactories() lists every pool type
// that should have a class and has none; a test of the fully linked game checks it
// is empty. Get of a type without a factory logs an error and returns null.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Frame/pools/PoolType.h"
#include "engine/core/Assert.h"
#include "engine/core/ProcessState.h"

class PoolMgr;

// The contract of a pooled object (the entity base implements it). Objects must be
// owned by std::shared_ptr (the registered factories make them so).
class IPool : public std::enable_shared_from_this<IPool> {
 public:
  virtual ~IPool() = default;
  virtual ::PoolType PoolType() const = 0;
  bool IsActive() const { return isActive_; }
  void SetIsActive(bool on) { isActive_ = on; }
  virtual void Reset() = 0;    // back to a reusable state
  virtual void Dispose() = 0;  // release everything for good

  uint32_t PoolGeneration() const { return generation_; }
  bool IsDisposed() const { return disposed_; }

 private:
  friend class PoolMgr;
  bool isActive_ = false;
  bool disposed_ = false;
  uint32_t generation_ = 1;
};

// A checked reference to a pooled object across frames (see the header comment).
template <class T>
class PoolHandle {
 public:
  PoolHandle() = default;
  PoolHandle(std::nullptr_t) {}
  PoolHandle(T* p) {
    if (p) {
      obj_ = p->weak_from_this();
      // A handle to an object no shared_ptr owns would read as empty at once.
      TT_ASSERT_MSG(!obj_.expired(), "a pool handle to an object that is not shared-owned");
      ptr_ = p;
      gen_ = p->PoolGeneration();
    }
  }
  PoolHandle(const std::shared_ptr<T>& p) : PoolHandle(p.get()) {}

  T* get() const {
    if (!ptr_ || obj_.expired()) return nullptr;
    const IPool* base = ptr_;
    return base->PoolGeneration() == gen_ && !base->IsDisposed() ? ptr_ : nullptr;
  }
  std::shared_ptr<T> lock() const {
    T* p = get();
    if (!p) return nullptr;
    return std::shared_ptr<T>(obj_.lock(), p);
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = PoolHandle(); }
  bool operator==(const PoolHandle& o) const { return get() == o.get(); }

 private:
  std::weak_ptr<IPool> obj_;
  T* ptr_ = nullptr;
  uint32_t gen_ = 0;
};

// One pool: the given-back objects (oldest first) and how many it created.
class Pools {
 public:
  int32_t allCreate = 0;
  int32_t disposed = 0;  // created by this pool and disposed since
  // Handed-out objects still in use: created, minus queued, minus disposed.
  int32_t ActiveCount() const { return allCreate - static_cast<int32_t>(size_) - disposed; }
  int32_t QueuedCount() const { return static_cast<int32_t>(size_); }

  // Room for `count` queued objects.
  void Reserve(size_t count);
  void Enqueue(std::shared_ptr<IPool> obj);
  std::shared_ptr<IPool> Dequeue();
  bool Remove(const IPool* obj);

 private:
  // Ring buffer: reuse without allocating once it has grown to the pool's size.
  std::vector<std::shared_ptr<IPool>> poolsQue;
  size_t head_ = 0;
  size_t size_ = 0;
};

class PoolMgr : public tt::Singleton<PoolMgr> {
 public:
  using Factory = std::function<std::shared_ptr<IPool>()>;

  // An active object of the type; null (and an error line) when no class is
  // registered for it.
  static std::shared_ptr<IPool> Get(PoolType _type);
  template <class T>
  static std::shared_ptr<T> Get(PoolType _type) {
    return std::dynamic_pointer_cast<T>(Get(_type));
  }
  // Gives an object back; ignored when it is not active or its type has no pool.
  static void Reset(IPool* pool);
  static void Reset(const std::shared_ptr<IPool>& pool) { Reset(pool.get()); }
  // Retires an object for good (see the header comment); ignored when its type has
  // no pool or it was disposed already.
  static void Dispose(IPool* pool);
  static void Dispose(const std::shared_ptr<IPool>& pool) { Dispose(pool.get()); }

  // Makes new objects of the type until `count` wait in its queue, so the next
  // `count` Gets take one without constructing; for loading screens.
  static void Prefill(PoolType _type, int32_t count);

  // The pool of a type, or null before its first Get.
  Pools* Find(PoolType _type);

  // Factory registry: code configuration, kept across process resets.
  static void RegisterType(PoolType type, Factory factory);
  static bool IsRegistered(PoolType type);
  static void UnregisterType(PoolType type);  // tests
  // Types that should have a class (all but the markers) and have no factory.
  static std::vector<PoolType> MissingFactories();

  std::unordered_map<PoolType, Pools> poolsDic;

 private:
  friend class tt::Singleton<PoolMgr>;
  PoolMgr() = default;
};

#define TT_REGISTER_POOL(ClassName)                                                                \
  static const bool tt_pool_registered_##ClassName = [] {                                          \
    ::PoolMgr::RegisterType(::PoolType::ClassName, [] { return std::make_shared<ClassName>(); }); \
    return true;                                                                                   \
  }()
