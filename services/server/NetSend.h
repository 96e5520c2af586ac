#pragma once
// The game server's sender and heartbeat, on the root object from boot to exit.
// Neither blocks a frame, and nothing the server answers changes the game.
//
// NetSend drains the event queue: every IntervalTimes seconds (its timer stands
// still while a post is in flight) it posts the head entry to the selected base URL
// + the entry's command, and removes the entry only when the answer acknowledges it
// (`state` 1). Any other outcome is logged and the entry is posted again at a later
// tick. HeartBeat posts a keep-alive every IntervalTimes seconds, skipping one that
// falls due while the last is still on its way; it is never queued or retried.
#include <cstdint>
#include <string>

#include "engine/net/Http.h"
#include "engine/scene/Scene.h"

class NetSend : public tt::Component {
 public:
  static constexpr float IntervalTimes = 5;

  static NetSend* Instace();
  // Only an object whose `state` is the integer 1 acknowledges; otherwise `why`
  // says what the answer was.
  static bool AnswerAcknowledges(const std::string& body, std::string& why);
  // Ready for the next tick: no post in flight.
  bool StarPost() const { return ready_; }
  // Posts the queue's head, if there is one and no post is in flight.
  void PostUrl();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnAnswer(const tt::HttpResponse& answer, uint64_t serial, const std::string& url);

  float timer = 0;
  bool ready_ = true;
  tt::HttpId request_ = 0;
  bool toldNoServer_ = false;
  // The line told once when there is no server, built in room made before play.
  static constexpr size_t kLineRoom = 128;
  std::string line_;
};

class HeartBeat : public tt::Component {
 public:
  static constexpr int IntervalTimes = 30;

  void PostUrl();
  bool Posting() const { return request_ != 0; }

  void Update() override;
  void OnDestroy() override;

 private:
  float timer = 0;
  tt::HttpId request_ = 0;
};
