/*
 * Keeps given-back objects in one ring buffer per pool type and moves each object between in use,
 * queued and disposed. Get takes the oldest queued object or, when none waits, calls the factory
 * registered for the type; Reset marks the object inactive, cleans it and queues it; Dispose pulls
 * it from the queue and retires it. Factories live in a table apart from the pools, so registering
 * a type creates no pool. Reset and Dispose ignore a type until Get or Prefill has made its pool
 * entry.
 */
#include "Frame/pools/PoolMgr.h"

#include <algorithm>

#include <map>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace {
// A function-local static is built on first use, so registrations that run during static
// initialization find the map ready in whatever order they run.
std::map<PoolType, PoolMgr::Factory>& Factories() {
  static std::map<PoolType, PoolMgr::Factory> f;
  return f;
}

std::string TypeText(PoolType t) {
  auto name = PoolTypeName(t);
  return name.empty() ? std::to_string(static_cast<int32_t>(t)) : std::string(name);
}
}  // namespace

// Never shrinks. The new size is the largest of count, twice the old size and 8, so asking for 9
// with 8 slots gives 16.
void Pools::Reserve(size_t count) {
  if (count <= poolsQue.size()) return;
  // Grow: lay the queue out again from the front.
  std::vector<std::shared_ptr<IPool>> grown(std::max({count, poolsQue.size() * 2, size_t{8}}));
  // With an empty buffer size_ is 0, so the modulo by zero is never reached.
  for (size_t i = 0; i < size_; ++i) grown[i] = std::move(poolsQue[(head_ + i) % poolsQue.size()]);
  poolsQue = std::move(grown);
  head_ = 0;
}

void Pools::Enqueue(std::shared_ptr<IPool> obj) {
  if (size_ == poolsQue.size()) Reserve(size_ + 1);
  poolsQue[(head_ + size_) % poolsQue.size()] = std::move(obj);
  ++size_;
}

std::shared_ptr<IPool> Pools::Dequeue() {
  if (size_ == 0) return nullptr;
  std::shared_ptr<IPool> out = std::move(poolsQue[head_]);
  head_ = (head_ + 1) % poolsQue.size();
  --size_;
  return out;
}

bool Pools::Remove(const IPool* obj) {
  for (size_t i = 0; i < size_; ++i) {
    if (poolsQue[(head_ + i) % poolsQue.size()].get() != obj) continue;
    // Close the gap, keeping the order of the rest.
    for (size_t k = i; k + 1 < size_; ++k)
      poolsQue[(head_ + k) % poolsQue.size()] = std::move(poolsQue[(head_ + k + 1) % poolsQue.size()]);
    // If the newest object was removed, nothing shifted and this slot still owns it; the reset
    // drops that claim.
    poolsQue[(head_ + size_ - 1) % poolsQue.size()].reset();
    --size_;
    return true;
  }
  return false;
}

std::shared_ptr<IPool> PoolMgr::Get(PoolType _type) {
  // operator[] makes the entry even when no factory exists, so a failed Get still leaves an empty
  // pool behind.
  Pools& pools = Instance().poolsDic[_type];
  std::shared_ptr<IPool> obj = pools.Dequeue();
  if (!obj) {
    auto it = Factories().find(_type);
    if (it == Factories().end() || !it->second) {
      Log::DebugError("PoolMgr.Get: no class registered for pool type " + TypeText(_type));
      return nullptr;
    }
    obj = it->second();
    if (!obj) {
      Log::DebugError("PoolMgr.Get: the factory of " + TypeText(_type) + " made nothing");
      return nullptr;
    }
    ++pools.allCreate;
    // Room for every object out to come back: giving one back allocates nothing.
    pools.Reserve(static_cast<size_t>(pools.allCreate - pools.disposed));
  }
  obj->isActive_ = true;
  return obj;
}

void PoolMgr::Prefill(PoolType _type, int32_t count) {
  auto it = Factories().find(_type);
  if (it == Factories().end() || !it->second) return;
  Pools& pools = Instance().poolsDic[_type];
  while (pools.QueuedCount() < count) {
    std::shared_ptr<IPool> obj = it->second();
    if (!obj) return;
    ++pools.allCreate;
    pools.Enqueue(std::move(obj));
  }
  pools.Reserve(static_cast<size_t>(pools.allCreate - pools.disposed));
}

Pools* PoolMgr::Find(PoolType _type) {
  auto it = poolsDic.find(_type);
  return it == poolsDic.end() ? nullptr : &it->second;
}

void PoolMgr::Reset(IPool* pool) {
  if (!pool || !pool->isActive_ || pool->disposed_) return;
  Pools* pools = Instance().Find(pool->PoolType());
  if (!pools) return;
  std::shared_ptr<IPool> owned = pool->weak_from_this().lock();
  if (!owned) {
    // It did not come from Get.
    Log::DebugError("PoolMgr.Reset: object of " + TypeText(pool->PoolType()) + " is not shared-owned");
    TT_ASSERT_MSG(false, "PoolMgr.Reset: an object no shared_ptr owns");
    return;
  }
  // The flag and generation change before the virtual Reset runs: a nested give-back of the same
  // object returns at once, and handles already read null.
  pool->isActive_ = false;
  ++pool->generation_;
  pool->Reset();
  pools->Enqueue(std::move(owned));
}

void PoolMgr::Dispose(IPool* pool) {
  if (!pool || pool->disposed_) return;
  Pools* pools = Instance().Find(pool->PoolType());
  if (!pools) return;
  // Keep the object alive through its own Dispose even if the queue held the last claim.
  std::shared_ptr<IPool> keep = pool->weak_from_this().lock();
  pool->disposed_ = true;
  pool->isActive_ = false;
  ++pool->generation_;
  pools->Remove(pool);
  // Disposing a queued object also lowers the queued count, so ActiveCount stays the same;
  // disposing an active one lowers it by one.
  ++pools->disposed;
  pool->Dispose();
}

void PoolMgr::RegisterType(PoolType type, Factory factory) { Factories()[type] = std::move(factory); }

bool PoolMgr::IsRegistered(PoolType type) { return Factories().count(type) != 0; }

void PoolMgr::UnregisterType(PoolType type) { Factories().erase(type); }

std::vector<PoolType> PoolMgr::MissingFactories() {
  std::vector<PoolType> out;
  for (PoolType t : AllPoolTypes())
    if (PoolTypeHasClass(t) && !IsRegistered(t)) out.push_back(t);
  return out;
}
