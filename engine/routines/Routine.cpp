/*
 * Runs coroutines over many frames from one shared list. Start resumes a new routine once and
 * lists it if it still has work; Tick then walks the list, ends routines whose owner is gone or
 * inactive, and resumes those whose wait is over. Stop and StopAll destroy the frame but leave an
 * entry with an empty handle, which Tick sweeps out at its end. Frame memory goes through a
 * recycler that keeps freed blocks by size.
 */
#include "engine/routines/Routine.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace tt {

namespace {
struct Running {
  uint64_t id;
  Ref<Component> owner;
  // Tells a routine that never had an owner from one whose owner is gone, since both read as null.
  bool owned;  // an ownerless routine runs until it finishes
  Routine::Handle handle;
};
struct State : Singleton<State> {
  std::vector<Running> running;
  // Starts at 1, so a default RoutineId (0) matches no entry.
  uint64_t nextId = 1;
  ~State() {
    for (auto& r : running)
      if (r.handle) r.handle.destroy();
  }
};
State& S() { return State::Instance(); }

// Given-back coroutine frames by size class. Never destroyed: frames may come
// back from other statics' destructors at exit.
class FrameRecycler {
 public:
  static constexpr size_t kGrain = 64;
  static constexpr size_t kClasses = 16;  // frames up to 1 KiB are kept
  static constexpr size_t kKeep = 64;     // per class

  static FrameRecycler& Get() {
    static auto* recycler = new FrameRecycler;
    return *recycler;
  }
  // A fresh block gets the full size of its class, so it can later serve any frame of that class:
  // 100 bytes is class 1 and takes 128.
  void* Take(size_t bytes) {
    const size_t c = Class(bytes);
    if (c < kClasses && !free_[c].empty()) {
      void* frame = free_[c].back();
      free_[c].pop_back();
      return frame;
    }
    return ::operator new(c < kClasses ? (c + 1) * kGrain : bytes);
  }
  void Give(void* frame, size_t bytes) {
    const size_t c = Class(bytes);
    if (c < kClasses && free_[c].size() < kKeep) {
      free_[c].push_back(frame);
      return;
    }
    ::operator delete(frame);
  }
  // Tops up the free lists, counting only blocks that are free now. A negative count acts as 0 and
  // anything above kKeep as 64, which at most holds 544 KiB over the 16 classes.
  void Reserve(int frames) {
    for (size_t c = 0; c < kClasses; ++c) {
      free_[c].reserve(kKeep);
      while (free_[c].size() < std::min(kKeep, static_cast<size_t>(std::max(frames, 0))))
        free_[c].push_back(::operator new((c + 1) * kGrain));
    }
  }

 private:
  // Rounds up to whole grains, counted from 0: 64 bytes gives class 0, 65 gives 1, 1024 gives 15,
  // and 1025 gives 16, which is not kept.
  static size_t Class(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }
  std::vector<void*> free_[kClasses];
};

// Resumes once; false when the routine has finished (or failed).
bool Resume(Running& r) {
  r.handle.resume();
  auto& p = r.handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      Logger::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
      Logger::Error("routine failed");
    }
    return false;
  }
  return !r.handle.done();
}

// Adds this frame's time to the wait as well as testing it, so call it once per routine and tick.
// WaitForSeconds{0.5f} with frames of 0.2 s reaches 0.2, 0.4, then 0.6 and is due on the third
// tick; the extra 0.1 is dropped, because the next co_await resets the count.
bool Due(Routine::promise_type& p) {
  return std::visit(
      [&](auto& w) -> bool {
        using W = std::decay_t<decltype(w)>;
        if constexpr (std::is_same_v<W, WaitForSeconds>) {
          p.waited += Time::deltaTime();
          return p.waited >= w.seconds;
        } else if constexpr (std::is_same_v<W, WaitForSecondsRealtime>) {
          p.waited += Time::unscaledDeltaTime();
          return p.waited >= w.seconds;
        } else if constexpr (std::is_same_v<W, WaitUntil>) {
          // An empty function counts as met, which also avoids calling it.
          return !w.done || w.done();
        } else {
          return true;  // WaitFrame, or no wait
        }
      },
      p.wait);
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t bytes) { return FrameRecycler::Get().Take(bytes); }
void Routine::promise_type::operator delete(void* frame, std::size_t bytes) noexcept {
  FrameRecycler::Get().Give(frame, bytes);
}

void Routines::Reserve(size_t routines, int frames) {
  S().running.reserve(routines);
  FrameRecycler::Get().Reserve(frames);
}

RoutineId Routines::Start(Component* owner, Routine routine) {
  // Takes the frame from the Routine, whose destructor would otherwise destroy it on return.
  Routine::Handle h = routine.release();
  if (!h) return {};
  Running r{S().nextId++, owner, owner != nullptr, h};
  // A routine that ends or fails before its first wait is never listed, and the caller gets an
  // empty id.
  if (!Resume(r)) {
    h.destroy();
    return {};
  }
  S().running.push_back(r);
  return {r.id};
}

void Routines::Stop(RoutineId id) {
  for (auto& r : S().running)
    if (r.id == id.value && r.handle) {
      // The entry stays in place because Tick may be walking the list by index.
      r.handle.destroy();
      r.handle = {};
    }
}

void Routines::StopAll(Component* owner) {
  for (auto& r : S().running)
    if (r.handle && r.owner.get() == owner) {
      r.handle.destroy();
      r.handle = {};
    }
}

bool Routines::IsRunning(RoutineId id) {
  for (auto& r : S().running)
    if (r.id == id.value) return static_cast<bool>(r.handle);
  return false;
}

size_t Routines::RunningCount() {
  size_t n = 0;
  for (auto& r : S().running) n += r.handle ? 1 : 0;
  return n;
}

void Routines::Tick() {
  auto& list = S().running;
  // Routines started during the tick wait for the next frame.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Running& r = list[i];
    if (!r.handle) continue;
    Component* owner = r.owner.get();
    // This ends the routine for good: enabling the owner again does not bring it back.
    if (r.owned && (!owner || !owner->isActiveAndEnabled())) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    if (!Due(r.handle.promise())) continue;
    Running copy = r;  // Resume may start routines and grow the list
    bool alive = Resume(copy);
    if (!alive) {
      copy.handle.destroy();
      // Goes through the index again, as r may dangle once the list has grown.
      list[i].handle = {};
    }
  }
  std::erase_if(list, [](const Running& r) { return !r.handle; });
}

}  // namespace tt
