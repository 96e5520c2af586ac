#pragma once
// The one way the plug-in's answers reach the game: backends Send from any thread
// into a bounded queue, and the main thread hands them, in order, to the receivers
// on "TavroSDKManager" at the start of the next frame (the engine's Deliver phase).
// What does not fit (a full queue, an oversized answer) is dropped and reported by
// the main thread.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ProcessState.h"
#include "services/publisher/TavroSDKPlug.h"

namespace TavroSDK {

class SDKCallbackQueue : public ITavroCallbackSink, public tt::Singleton<SDKCallbackQueue> {
 public:
  static constexpr size_t kCapacity = 64;
  static constexpr size_t kMaxDataBytes = 16 * 1024;  // method name and data together

  SDKCallbackQueue();

  void Send(const std::string& method, const std::string& data) override;
  // Main thread: delivers what is queued (answers sent meanwhile wait for the next call).
  void Deliver();
  size_t pending() const;

 private:
  struct Message {
    std::string method;
    std::string data;
  };
  mutable std::mutex mutex_;
  std::vector<Message> queue_;
  int64_t droppedFull_ = 0;
  int64_t droppedLarge_ = 0;
};

}  // namespace TavroSDK
