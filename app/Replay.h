#pragma once
// Replays: a run written down (--record FILE) so it can be played again frame for
// frame (--replay FILE) and end in the same state. A replay file is JSON:
//
//   {"format": "tumbletown-replay", "version": 1,
//    "content": "<hash of every file under assets/, 16 hex digits>",
//    "seed": 7,
//    "launch": {"level": 3, "bot": true, "levels": 0, "outOfHearts": "wait"},
//    "settings": {"physics.gravity": "-9.81", ...},   the settings that change play
//    "clock": {"startUtcMs": 1766650000000, "frameMs": 25}
//          or {"startUtcMs": ..., "frames": [[seconds, count], ...]}  (a window's frames, run-length)
//    "save": {"json/userData.json": "...", ...},     the preference store at the start
//    "events": [[frame, "down"|"move"|"up"|"cancel", finger, x, y],
//               [frame, "hover", x, y], [frame, "keydown"|"keyup", key], [frame, "text", "..."]],
//    "poses": "<16 hex digits per frame: the rigid bodies' pose hash after it>",
//    "end": {"frames": 843, "result": "win", "figures": {"score": 1010, ...}}}
//
// Frames count from 1 (the first frame's input latch). A bot's run replays with
// the bot playing along unheard (its touches dropped, its random draws made). Positions are design
// pixels. A replay is outside input: it is read with every size capped and every
// value range-checked, it names no paths or commands, and its save goes into a
// fresh folder of its own, never the player's.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/input/Input.h"

namespace app {

struct ReplayEvent {
  int64_t frame = 0;
  tt::InputEvent event;
};

struct Replay {
  static constexpr int kVersion = 1;
  static constexpr size_t kMaxFileBytes = 64u << 20;
  static constexpr int64_t kMaxFrames = 4'000'000;  // over a day at 40 frames a second
  static constexpr size_t kMaxEvents = 4'000'000;
  static constexpr size_t kMaxSaveKeys = 1000;
  static constexpr size_t kMaxText = 4096;  // one text event, one save value: bytes
  static constexpr size_t kMaxSaveValue = 1u << 20;

  std::string content;
  uint64_t seed = 0;
  int level = 0, levels = 0;
  bool bot = false;
  std::string outOfHearts = "wait";
  std::vector<std::pair<std::string, std::string>> settings;
  int64_t startUtcMs = 0;
  double frameMs = 0;                                 // > 0: every frame this long
  std::vector<std::pair<double, int64_t>> frameRuns;  // else: seconds, frames
  std::vector<std::pair<std::string, std::string>> save;
  std::vector<ReplayEvent> events;
  std::vector<uint64_t> poses;  // one per frame
  int64_t frames = 0;
  std::string result;
  tt::OrderedJson figures = tt::OrderedJson::object();

  // The length of frame `frame` (1-based) in seconds.
  double FrameSeconds(int64_t frame) const;

  std::string Write() const;
  // False with a one-line reason for anything that is not a well-formed replay.
  static bool Parse(const std::string& text, Replay& out, std::string& error);
  static bool Load(const std::string& path, Replay& out, std::string& error);
};

// A hash of every file under `root` (their paths and bytes), 16 hex digits.
std::string ContentVersion(const std::string& root);

// The settings that change play (physics, the identity check, the desktop
// publisher's answers), as they stand now; never addresses or keys.
std::vector<std::pair<std::string, std::string>> PlaySettings();

// What the game made of the run, for the comparison: level, score, stars, steps
// left, merges, combo, targets, the levels played and the save, frames and steps.
tt::OrderedJson PlayFigures();
// One line per figure that differs ("score: recorded 1010, replayed 990").
std::vector<std::string> CompareFigures(const tt::OrderedJson& recorded, const tt::OrderedJson& replayed);

// Writes down a run as it plays: the input through the input layer's recorder,
// each frame's length and pose hash from the run loop.
class ReplayRecorder : public tt::IInputRecorder {
 public:
  explicit ReplayRecorder(Replay start);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void Record(int64_t latch, const tt::InputEvent& e) override;
  void FrameDone(double seconds, uint64_t poseHash);
  // Ends the recording with how the run ended and writes it to `path`.
  bool Finish(const std::string& result, const std::string& path);

 private:
  Replay replay_;
};

// Plays the events of a replay into the input, frame by frame, and checks each
// frame's pose hash against the recording.
class ReplayPlayer : public tt::IInputSource {
 public:
  explicit ReplayPlayer(const Replay& replay);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  void Pump() override;
  // After frame `frame`: compares its pose hash; false once the first differs.
  void FrameDone(int64_t frame, uint64_t poseHash);
  bool done(int64_t framesRun) const { return framesRun >= replay_.frames; }
  std::optional<int64_t> firstDifferentFrame() const { return firstDifferent_; }

 private:
  const Replay& replay_;
  size_t next_ = 0;
  std::optional<int64_t> firstDifferent_;
};

}  // namespace app
