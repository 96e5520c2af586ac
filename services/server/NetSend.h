#pragma once
// The game server's sender and heartbeat. They sit on the root object from boot
// to exit; until the server link is built they keep no timer and reach no address.
#include "engine/scene/Scene.h"

class NetSend : public tt::Component {
 public:
  static NetSend* Instace();
  void Awake() override;
  void OnDestroy() override;
  bool StarPost() const { return ready_; }

 private:
  bool ready_ = true;
};

class HeartBeat : public tt::Component {
 public:
  static constexpr int IntervalTimes = 30;
};
