/*
 * Records a run as JSON text, reads it back under strict limits and plays it again. ReplayRecorder
 * hooks into tt::Input and collects input events, frame lengths and one pose hash per frame until
 * Finish() adds the result and writes the file. Load() and Parse() rebuild the Replay, and
 * ReplayPlayer posts the events at their recorded latch and notes the first frame whose hash
 * differs. ContentVersion(), PlaySettings() and PlayFigures() describe what a run started from and
 * ended with, and CompareFigures() lists where two endings disagree.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "engine/app/Engine.h"
#include "engine/app/RunStats.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace fs = std::filesystem;

namespace app {

namespace {

constexpr const char* kFormat = "tumbletown-replay";
// Deepest nesting a replay may have: the figures' save (its stores' records)
// sits six deep inside "end"; room beyond that, and no more.
constexpr int kMaxDepth = 16;
// Settings that change play. Addresses, credentials and ids never go in a replay.
constexpr const char* kPlaySettings[] = {
    "physics.gravity",
    "physics.velocityIterations",
    "physics.positionIterations",
    "physics.allowSleep",
    "physics.defaultFriction",
    "physics.defaultBounciness",
    "physics.bounceThreshold",
    "physics.queriesHitTriggers",
    "identity.assumeVerified",
    "publisher.desktop.videoReady",
    "publisher.onlineParams",
};
// Figures copied from the run's statistics when present; one the run never set is left out.
constexpr const char* kFigureKeys[] = {"level",      "score",   "stars",       "steps_left",   "merges",
                                       "best_combo", "targets", "targets_met", "level_seconds"};
// These are held as JSON text and are parsed before they join the other figures.
constexpr const char* kFigureParts[] = {"levels", "save"};
// Design pixels with room around the screen (a drag may leave it); no further.
constexpr float kMaxCoordinate = 100000;
// Shared by the recorder's clamp and the parser's check, so a recorded frame length is one that
// loads again.
constexpr double kMaxFrameSeconds = 10;

struct KindName {
  tt::InputEvent::Kind kind;
  const char* name;
};
// Read in both directions: by KindText() when writing and by ParseEvent() when reading. A kind
// without a row here would be written as "?" and then refused on load.
constexpr KindName kKinds[] = {
    {tt::InputEvent::Kind::FingerDown, "down"}, {tt::InputEvent::Kind::FingerMove, "move"},
    {tt::InputEvent::Kind::FingerUp, "up"},     {tt::InputEvent::Kind::FingerCancel, "cancel"},
    {tt::InputEvent::Kind::Hover, "hover"},     {tt::InputEvent::Kind::KeyDown, "keydown"},
    {tt::InputEvent::Kind::KeyUp, "keyup"},     {tt::InputEvent::Kind::Text, "text"},
};
// The highest key code ParseEvent() accepts; a key numbered above it makes the event malformed.
constexpr int kLastKey = static_cast<int>(tt::KeyCode::LeftControl);

const char* KindText(tt::InputEvent::Kind k) {
  for (const KindName& n : kKinds)
    if (n.kind == k) return n.name;
  return "?";
}

// These four kinds share one layout in the file: [frame, kind, finger, x, y].
bool FingerKind(tt::InputEvent::Kind k) {
  return k == tt::InputEvent::Kind::FingerDown || k == tt::InputEvent::Kind::FingerMove ||
         k == tt::InputEvent::Kind::FingerUp || k == tt::InputEvent::Kind::FingerCancel;
}

// Always 16 digits, padded with zeros, so hashes can be joined without separators: 255 becomes
// 00000000000000ff. The buffer has one more place for the terminating zero.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// Accepts the lower-case digits Hex() writes and no capitals. "1f" gives 1, then 1 << 4 | 15 = 31.
// The caller passes 16 digits at most, as more would push the high ones out.
bool ParseHex(std::string_view text, uint64_t& out) {
  out = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    out = out << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// A whole number in [lo, hi] (JSON keeps non-negative integers unsigned).
template <class T>
bool Whole(const tt::Json& j, T lo, T hi, T& out) {
  // A number written as 3.0 is stored as floating point and is refused here.
  if (!j.is_number_integer()) return false;
  if constexpr (std::is_unsigned_v<T>) {
    // Negative numbers are stored as signed, so this turns them away before they could wrap to
    // huge values.
    if (!j.is_number_unsigned()) return false;
    const auto v = j.get<uint64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<T>(v);
  } else {
    // Without this, a value above INT64_MAX would wrap when read as signed: 18446744073709551615
    // would pass for -1.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    const auto v = j.get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<T>(v);
  }
  return true;
}

bool Coordinate(const tt::Json& j, float& out) {
  if (!j.is_number()) return false;
  // The range is checked on the double, before the narrowing to float.
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  out = static_cast<float>(v);
  return true;
}

bool IsPlaySetting(const std::string& key) {
  return std::any_of(std::begin(kPlaySettings), std::end(kPlaySettings), [&](const char* k) { return key == k; });
}

// One event: [frame, kind, ...]; false for anything malformed.
bool ParseEvent(const tt::Json& j, int64_t frames, ReplayEvent& out) {
  // Three entries are the least an event can have, so j[0] to j[2] exist from here on; each kind
  // then checks its exact size.
  if (!j.is_array() || j.size() < 3 || !j[1].is_string()) return false;
  if (!Whole<int64_t>(j[0], 1, frames, out.frame)) return false;
  const std::string kind = j[1].get<std::string>();
  const auto it = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& n) { return kind == n.name; });
  if (it == std::end(kKinds)) return false;
  tt::InputEvent& e = out.event;
  e.kind = it->kind;
  if (FingerKind(e.kind))
    return j.size() == 5 && Whole(j[2], 0, tt::Input::kMaxTouches, e.fingerId) && Coordinate(j[3], e.position.x) &&
           Coordinate(j[4], e.position.y);
  switch (e.kind) {
    case tt::InputEvent::Kind::Hover:
      return j.size() == 4 && Coordinate(j[2], e.position.x) && Coordinate(j[3], e.position.y);
    case tt::InputEvent::Kind::KeyDown:
    case tt::InputEvent::Kind::KeyUp: {
      int key = 0;
      if (j.size() != 3 || !Whole(j[2], 1, kLastKey, key)) return false;
      e.key = static_cast<tt::KeyCode>(key);
      return true;
    }
    // Empty and oversized texts are refused here and skipped by ReplayRecorder::Record(), so both
    // sides keep the same rule.
    case tt::InputEvent::Kind::Text:
      if (j.size() != 3 || !j[2].is_string() || j[2].get_ref<const std::string&>().size() > Replay::kMaxText)
        return false;
      e.text = j[2].get<std::string>();
      return !e.text.empty();
    default: return false;
  }
}

}  // namespace

// Gives the length of a frame, counted from 1. The loop takes whole runs off the number until it
// falls inside one: with runs (0.025, 3) and (0.05, 2), frame 4 becomes 1 in the second run and
// lasts 0.05 s. Frames past the end repeat the last run's length.
double Replay::FrameSeconds(int64_t frame) const {
  if (frameMs > 0) return frameMs / 1000.0;
  for (const auto& [seconds, count] : frameRuns) {
    if (frame <= count) return seconds;
    frame -= count;
  }
  return frameRuns.empty() ? 0 : frameRuns.back().first;
}

// Builds the document in the order the members are added. Parse() is its counterpart, so a change
// to a layout here needs the same change there, and possibly a new kVersion.
std::string Replay::Write() const {
  tt::OrderedJson j;
  j["format"] = kFormat;
  j["version"] = kVersion;
  j["content"] = content;
  j["seed"] = seed;
  j["launch"] = {{"level", level}, {"bot", bot}, {"levels", levels}, {"outOfHearts", outOfHearts}};
  tt::OrderedJson s = tt::OrderedJson::object();
  for (const auto& [key, value] : settings) {
    // A value that is valid JSON keeps its type, so the text true is written as a boolean; other
    // text is written as a string.
    tt::OrderedJson v = tt::OrderedJson::parse(value, nullptr, false);
    s[key] = v.is_discarded() ? tt::OrderedJson(value) : v;
  }
  j["settings"] = std::move(s);
  tt::OrderedJson clock = {{"startUtcMs", startUtcMs}};
  // A fixed clock needs one number; a varying one is stored as [seconds, count] runs.
  if (frameMs > 0) {
    clock["frameMs"] = frameMs;
  } else {
    tt::OrderedJson runs = tt::OrderedJson::array();
    for (const auto& [seconds, count] : frameRuns) runs.push_back({seconds, count});
    clock["frames"] = std::move(runs);
  }
  j["clock"] = std::move(clock);
  tt::OrderedJson saved = tt::OrderedJson::object();
  for (const auto& [key, value] : save) saved[key] = value;
  j["save"] = std::move(saved);
  tt::OrderedJson list = tt::OrderedJson::array();
  for (const ReplayEvent& r : events) {
    const tt::InputEvent& e = r.event;
    tt::OrderedJson ev = {r.frame, KindText(e.kind)};
    if (FingerKind(e.kind)) {
      ev.push_back(e.fingerId);
      ev.push_back(e.position.x);
      ev.push_back(e.position.y);
    } else if (e.kind == tt::InputEvent::Kind::Hover) {
      ev.push_back(e.position.x);
      ev.push_back(e.position.y);
    } else if (e.kind == tt::InputEvent::Kind::Text) {
      ev.push_back(e.text);
    } else {
      // All remaining kinds are written as keys, so a new kind with other data needs its own
      // branch above.
      ev.push_back(static_cast<int>(e.key));
    }
    list.push_back(std::move(ev));
  }
  j["events"] = std::move(list);
  std::string hashes;
  hashes.reserve(poses.size() * 16);
  for (uint64_t p : poses) hashes += Hex(p);
  j["poses"] = std::move(hashes);
  j["end"] = {{"frames", frames}, {"result", result}, {"figures", figures}};
  // A member a line and an event a line: a replay reads, and diffs, by line.
  std::string out = "{\n";
  for (auto it = j.begin(); it != j.end(); ++it) {
    out += tt::OrderedJson(it.key()).dump() + ": ";
    // An empty list takes the other branch and is written as [].
    if (it.key() == "events" && !it->empty()) {
      out += "[\n";
      for (size_t i = 0; i < it->size(); ++i) out += "  " + (*it)[i].dump() + (i + 1 < it->size() ? ",\n" : "\n");
      out += "]";
    } else {
      out += it->dump();
    }
    out += std::next(it) != j.end() ? ",\n" : "\n";
  }
  return out + "}\n";
}

// Checks each part before using it and stops at the first problem, with the reason in `error`. The
// target is filled along the way, so after a false return it may hold a mix of old and new values
// and must not be played.
bool Replay::Parse(const std::string& text, Replay& r, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  // Tested before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxFileBytes) return fail("larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
  std::string why;
  const tt::Json j = tt::ParseJsonNested(text, kMaxDepth, why);
  if (j.is_discarded()) return fail(why);
  // The contains() calls must come first: reading a missing key with [] from a const JSON object
  // is undefined. The loops below do the same for the other required members.
  if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
    return fail("not a replay (no \"format\": \"tumbletown-replay\")");
  if (!j.contains("version") || j["version"] != kVersion)
    return fail("replay version is not " + std::to_string(kVersion));
  for (const char* key : {"content", "poses"})
    if (!j.contains(key) || !j[key].is_string()) return fail(std::string("\"") + key + "\" is missing or not text");
  for (const char* key : {"launch", "settings", "clock", "save", "end"})
    if (!j.contains(key) || !j[key].is_object())
      return fail(std::string("\"") + key + "\" is missing or not an object");
  if (!j.contains("events") || !j["events"].is_array()) return fail("\"events\" is missing or not a list");
  r.content = j["content"].get<std::string>();
  if (!j.contains("seed") || !Whole<uint64_t>(j["seed"], 0, UINT64_MAX, r.seed))
    return fail("\"seed\" is not a whole number");

  const tt::Json& launch = j["launch"];
  // The defaults are wrapped as Json so that value() hands back whatever type is there. With a
  // plain int as default, a text in its place would throw instead of reaching this error.
  if (!Whole(launch.value("level", tt::Json(0)), 0, 100000, r.level) ||
      !Whole(launch.value("levels", tt::Json(0)), 0, 100000, r.levels) ||
      !launch.value("bot", tt::Json(false)).is_boolean())
    return fail("\"launch\" has a bad level, levels or bot");
  r.bot = launch.value("bot", false);
  // A value that is not text becomes empty here, and the next line refuses it.
  r.outOfHearts = launch.value("outOfHearts", tt::Json("wait")).is_string() ? launch.value("outOfHearts", "wait") : "";
  if (r.outOfHearts != "wait" && r.outOfHearts != "stop") return fail("\"launch\": outOfHearts is not wait or stop");

  r.settings.clear();
  for (const auto& [key, value] : j["settings"].items()) {
    // Only the listed settings are accepted, so a replay file cannot change others.
    if (!IsPlaySetting(key)) return fail("\"settings\": " + key + " is not a setting a replay may set");
    r.settings.emplace_back(key, value.dump());
  }

  const tt::Json& end = j["end"];
  // A missing count falls back to -1 and fails the range. This is read before the clock, events
  // and poses because all three are checked against it.
  if (!Whole(end.value("frames", tt::Json(-1)), int64_t{1}, kMaxFrames, r.frames))
    return fail("\"end\": frames is not from 1 to " + std::to_string(kMaxFrames));
  // The fallback is a number on purpose, so a missing result fails the text test.
  if (!end.value("result", tt::Json(0)).is_string()) return fail("\"end\": result is not text");
  r.result = end.value("result", "");
  if (r.result.size() > 64) return fail("\"end\": result is too long");
  // Missing figures are not an error: they become an empty object.
  r.figures = end.contains("figures") && end["figures"].is_object() ? tt::OrderedJson(end["figures"])
                                                                    : tt::OrderedJson::object();

  const tt::Json& clock = j["clock"];
  if (!Whole(clock.value("startUtcMs", tt::Json(-1)), int64_t{0}, int64_t{1} << 50, r.startUtcMs))
    return fail("\"clock\": startUtcMs is out of range");
  r.frameMs = 0;
  r.frameRuns.clear();
  // When both forms are present, frameMs wins and the frame runs are not looked at.
  if (clock.contains("frameMs")) {
    if (!clock["frameMs"].is_number() ||
        !(clock["frameMs"].get<double>() >= 1 && clock["frameMs"].get<double>() <= 1000))
      return fail("\"clock\": frameMs is not from 1 to 1000");
    r.frameMs = clock["frameMs"].get<double>();
  } else {
    if (!clock.contains("frames") || !clock["frames"].is_array())
      return fail("\"clock\" has neither frameMs nor frames");
    int64_t total = 0;
    for (const tt::Json& run : clock["frames"]) {
      int64_t count = 0;
      if (!run.is_array() || run.size() != 2 || !run[0].is_number() || !Whole(run[1], int64_t{1}, kMaxFrames, count))
        return fail("\"clock\": a frame run is not [seconds, count]");
      const double seconds = run[0].get<double>();
      if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxFrameSeconds)
        return fail("\"clock\": a frame lasts longer than 10 s");
      // Tested after each addition, so the sum cannot grow far past the limit however many runs
      // are listed.
      total += count;
      if (total > kMaxFrames) return fail("\"clock\": more frames than " + std::to_string(kMaxFrames));
      r.frameRuns.emplace_back(seconds, count);
    }
    // The runs [0.025, 3] and [0.05, 2] cover 5 frames, so "frames" in "end" must be 5.
    if (total != r.frames) return fail("\"clock\": the frame runs do not add up to the frames played");
  }

  r.save.clear();
  if (j["save"].size() > kMaxSaveKeys) return fail("\"save\" has more than " + std::to_string(kMaxSaveKeys) + " keys");
  for (const auto& [key, value] : j["save"].items()) {
    // The offending key is cut to 64 characters to keep the message short.
    if (!value.is_string() || key.size() > kMaxText || value.get_ref<const std::string&>().size() > kMaxSaveValue)
      return fail("\"save\": " + key.substr(0, 64) + " is not text of a sane size");
    r.save.emplace_back(key, value.get<std::string>());
  }

  r.events.clear();
  if (j["events"].size() > kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " events");
  // Frames may repeat but not go back; ReplayPlayer::Pump() walks the list once and relies on this
  // order.
  int64_t last = 0;
  for (const tt::Json& e : j["events"]) {
    ReplayEvent ev;
    if (!ParseEvent(e, r.frames, ev))
      return fail("event " + std::to_string(r.events.size() + 1) + " is malformed: " + e.dump().substr(0, 80));
    if (ev.frame < last) return fail("event " + std::to_string(r.events.size() + 1) + " is before the one ahead of it");
    last = ev.frame;
    r.events.push_back(std::move(ev));
  }

  const std::string& poses = j["poses"].get_ref<const std::string&>();
  // Three frames need exactly 48 digits. This also keeps each substr() below inside the text.
  if (poses.size() != static_cast<size_t>(r.frames) * 16)
    return fail("\"poses\" does not hold 16 hex digits for each frame");
  r.poses.resize(static_cast<size_t>(r.frames));
  for (size_t i = 0; i < r.poses.size(); ++i)
    if (!ParseHex(std::string_view(poses).substr(i * 16, 16), r.poses[i])) return fail("\"poses\" is not hex");
  return true;
}

// Looks at the size on disk before reading, so an oversized file is never pulled into memory.
// Parse() tests the text again because it can be called on its own.
bool Replay::Load(const std::string& path, Replay& out, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot read it";
    return false;
  }
  if (size > kMaxFileBytes) {
    error = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  auto text = tt::Files::ReadFile(path);
  if (!text) {
    error = "cannot read it";
    return false;
  }
  return Parse(*text, out, error);
}

// Hashes the relative path and the bytes of the regular files under `root` into 16 hex digits.
// Renaming a file therefore changes the version just as editing it does.
std::string ContentVersion(const std::string& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no fixed order and the hash depends on order, so the same content
  // needs the sort to give the same version.
  std::sort(files.begin(), files.end());
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const char* data, size_t n) {
    // The unsigned cast matters: where char is signed, bytes from 128 up would otherwise be
    // sign-extended and give another hash.
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  };
  std::vector<char> buf(1 << 16);
  for (const fs::path& f : files) {
    // Relative, with forward slashes, so the place where the folder lies does not enter the hash.
    const std::string rel = fs::relative(f, root, ec).generic_string();
    // The extra byte is the string's terminating zero, which divides name from content; otherwise
    // name "ab" with content "c" would hash like "a" with "bc".
    mix(rel.c_str(), rel.size() + 1);
    std::ifstream in(f, std::ios::binary);
    // The last block is usually short, which makes read() report failure; gcount() still tells how
    // much arrived, so the tail is hashed too.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      mix(buf.data(), static_cast<size_t>(in.gcount()));
    // One zero byte closes the file's content before the next name.
    mix("", 1);
  }
  return Hex(h);
}

// Collects the settings that are set, from the same list Parse() accepts, so what is recorded here
// can be loaded again.
std::vector<std::pair<std::string, std::string>> PlaySettings() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* key : kPlaySettings)
    if (auto v = tt::Settings::Get(key)) out.emplace_back(key, *v);
  return out;
}

// Gathers the end state of a run for comparison. Recording and playback must both use it, or
// differences in the selection would look like differences in play.
tt::OrderedJson PlayFigures() {
  tt::OrderedJson f = tt::OrderedJson::object();
  const auto& stats = tt::RunStats::All();
  for (const char* key : kFigureKeys)
    if (auto it = stats.find(key); it != stats.end()) std::visit([&](const auto& v) { f[key] = v; }, it->second);
  const auto& parts = tt::RunStats::AllJson();
  for (const char* key : kFigureParts)
    if (auto it = parts.find(key); it != parts.end()) f[key] = tt::OrderedJson::parse(it->second, nullptr, false);
  // A new player's id is drawn afresh on every install: it is not play.
  if (f.contains("save") && f["save"].is_object() && f["save"].contains("user") && f["save"]["user"].is_object())
    f["save"]["user"].erase("UserID");
  // Added from the engine itself, so a run with the same score but another number of steps still
  // shows up as different.
  f["frames"] = tt::Engine::Get().frames();
  f["physics_steps"] = tt::Engine::Get().physicsSteps();
  return f;
}

// Returns one line for each top-level figure that differs; an empty list means the runs agree.
std::vector<std::string> CompareFigures(const tt::OrderedJson& recordedFigures,
                                        const tt::OrderedJson& replayedFigures) {
  // Field order is not play: compare as plain (key-sorted) JSON.
  const tt::Json recorded = tt::Json::parse(recordedFigures.dump()), replayed = tt::Json::parse(replayedFigures.dump());
  std::vector<std::string> out;
  auto shown = [](const tt::Json& v) {
    std::string s = v.dump();
    // Long values are cut to 117 characters plus three dots, 120 in all.
    return s.size() > 120 ? s.substr(0, 117) + "..." : s;
  };
  for (const auto& [key, value] : recorded.items()) {
    if (!replayed.contains(key))
      out.push_back(key + ": recorded " + shown(value) + ", replayed none");
    else if (replayed[key] != value)
      out.push_back(key + ": recorded " + shown(value) + ", replayed " + shown(replayed[key]));
  }
  // The first loop has already handled the shared keys, so this one adds only those the recording
  // lacks.
  for (const auto& [key, value] : replayed.items())
    if (!recorded.contains(key)) out.push_back(key + ": recorded none, replayed " + shown(value));
  return out;
}

// ---- recording ----

ReplayRecorder::ReplayRecorder(Replay start) : replay_(std::move(start)) { tt::Input::SetRecorder(this); }
// Unhooks the recorder, since tt::Input was given a pointer to this object.
ReplayRecorder::~ReplayRecorder() { tt::Input::SetRecorder(nullptr); }

// The latch number becomes the event's frame, the same count ReplayPlayer::Pump() compares
// against. Events over the cap, and texts Parse() would refuse, are dropped so that the file stays
// loadable.
void ReplayRecorder::Record(int64_t latch, const tt::InputEvent& e) {
  if (replay_.events.size() >= Replay::kMaxEvents) return;
  if (e.kind == tt::InputEvent::Kind::Text && (e.text.empty() || e.text.size() > Replay::kMaxText)) return;
  replay_.events.push_back({latch, e});
}

// Called once per frame: the frame count and the hashes have to grow together, because Parse()
// demands one hash for each frame.
void ReplayRecorder::FrameDone(double seconds, uint64_t poseHash) {
  if (replay_.frames >= Replay::kMaxFrames) return;
  ++replay_.frames;
  replay_.poses.push_back(poseHash);
  if (replay_.frameMs > 0) return;
  seconds = std::clamp(seconds, 0.0, kMaxFrameSeconds);
  // Equal neighbours are merged by exact comparison: 0.025, 0.025, 0.05 becomes (0.025, 2) and
  // (0.05, 1).
  if (!replay_.frameRuns.empty() && replay_.frameRuns.back().first == seconds)
    ++replay_.frameRuns.back().second;
  else
    replay_.frameRuns.emplace_back(seconds, 1);
}

bool ReplayRecorder::Finish(const std::string& result, const std::string& path) {
  // Stops the recording first, so no more events arrive while the replay is completed and written.
  tt::Input::SetRecorder(nullptr);
  replay_.result = result;
  replay_.figures = PlayFigures();
  // Frames the recording no longer counted (past its cap) leave their events out.
  std::erase_if(replay_.events, [this](const ReplayEvent& e) { return e.frame > replay_.frames; });
  if (!tt::Files::WriteFileAtomic(path, replay_.Write())) {
    Log::DebugError("cannot write replay " + path);
    return false;
  }
  return true;
}

// ---- playing back ----

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay) { tt::Input::SetPlayback(this); }
ReplayPlayer::~ReplayPlayer() { tt::Input::SetPlayback(nullptr); }

// Posts the events recorded for the current latch. next_ only moves forward, so a second call at
// the same latch posts nothing more. With events at frames 3, 3 and 5, latch 3 posts two and stops
// before the third. Events whose latch has already passed are skipped, not posted late.
void ReplayPlayer::Pump() {
  const int64_t latch = tt::Input::latchCount();
  for (; next_ < replay_.events.size() && replay_.events[next_].frame <= latch; ++next_)
    if (replay_.events[next_].frame == latch) tt::Input::Post(replay_.events[next_].event);
}

// Remembers only the first frame that differs, as later ones tend to follow from it. Frames past
// the recording are ignored.
void ReplayPlayer::FrameDone(int64_t frame, uint64_t poseHash) {
  if (firstDifferent_ || frame < 1 || frame > static_cast<int64_t>(replay_.poses.size())) return;
  // Frames count from 1, so frame 1 is compared with poses[0].
  if (replay_.poses[static_cast<size_t>(frame - 1)] != poseHash) firstDifferent_ = frame;
}

}  // namespace app
