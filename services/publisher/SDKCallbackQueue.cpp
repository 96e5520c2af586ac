/*
 * Moves plug-in answers from the thread that calls Send to the one that runs the engine's Deliver
 * phase. Send stores a message or merely counts it as dropped, and the hook added by the
 * constructor calls Deliver, which empties the queue and passes the messages on to
 * TavroSDKManager::Receive. The queue and both drop counters share one mutex.
 */
#include "services/publisher/SDKCallbackQueue.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "services/publisher/TavroSDKManager.h"

namespace TavroSDK {

SDKCallbackQueue::SDKCallbackQueue() {
  queue_.reserve(kCapacity);
  tt::Engine::Get().AddHook(tt::Phase::Deliver, "TavroSDK callbacks", [] {
    if (SDKCallbackQueue::Exists()) SDKCallbackQueue::Instance().Deliver();
  });
}

void SDKCallbackQueue::Send(const std::string& method, const std::string& data) {
  std::lock_guard lock(mutex_);
  // Size is tested first, so an oversized answer counts as large even when the queue is also full.
  if (method.size() + data.size() > kMaxDataBytes) {
    ++droppedLarge_;
  } else if (queue_.size() >= kCapacity) {
    ++droppedFull_;
  } else {
    queue_.push_back({method, data});
  }
}

size_t SDKCallbackQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void SDKCallbackQueue::Deliver() {
  std::vector<Message> batch;
  int64_t full = 0, large = 0;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty() && droppedFull_ == 0 && droppedLarge_ == 0) return;
    // Receivers run after the lock is released, so one that calls Send does not deadlock.
    batch.swap(queue_);
    queue_.reserve(kCapacity);
    full = droppedFull_;
    large = droppedLarge_;
    droppedFull_ = droppedLarge_ = 0;
  }
  if (full) Log::DebugError("TavroSDK: " + std::to_string(full) + " callbacks dropped: the queue was full");
  if (large) {
    Log::DebugError("TavroSDK: " + std::to_string(large) + " callbacks dropped: longer than " +
                    std::to_string(kMaxDataBytes) + " bytes");
  }
  for (const Message& m : batch) TavroSDKManager::Receive(m.method, m.data);
}

}  // namespace TavroSDK
