#pragma once
// A multicast event: any number of handlers, added and removed by token. Raising
// calls a snapshot, so a handler may add or remove handlers (itself included).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace TavroSDK {

template <class... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int32_t Add(Handler h) {
    if (!h) return 0;
    handlers_.emplace_back(++lastToken_, std::move(h));
    return lastToken_;
  }
  void Remove(int32_t token) {
    std::erase_if(handlers_, [token](const auto& e) { return e.first == token; });
  }
  bool empty() const { return handlers_.empty(); }

  void Raise(const Args&... args) const {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    for (auto& [token, h] : snapshot) h(args...);
  }

 private:
  std::vector<std::pair<int32_t, Handler>> handlers_;
  int32_t lastToken_ = 0;
};

}  // namespace TavroSDK
