#pragma once
// Shared pieces of the animation components: the per-type list the engine ticks,
// colour gradients and float curves, a small seeded random source, and JSON readers.
#include "engine/core/Json.h"
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"

namespace tt {

// Colour keys over [0, 1], blended linearly; no keys reads as white.
struct ColorGradient {
  std::vector<std::pair<float, Color>> keys;  // sorted by time
  Color Evaluate(float t) const;
  static ColorGradient Constant(Color c) { return {{{0.0f, c}}}; }
};

// Float keys over [0, 1], blended linearly; no keys reads as `fallback`.
struct FloatCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t, float fallback = 1.0f) const;
};

// xorshift: cheap, and a particle system's draws never disturb the game's.
class SmallRandom {
 public:
  explicit SmallRandom(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) { state_ = seed ? seed : 0x9E3779B97F4A7C15ull; }
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  float Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }  // [0, 1)
  float Range(float a, float b) { return a + (b - a) * Value(); }

 private:
  uint64_t state_;
};

namespace anim_detail {

// Live components of one type, ticked by one engine hook in `phase`. Components add
// themselves when built and leave when destroyed.
template <class T>
class TickList {
 public:
  static void Add(T* c) {
    auto& s = Get();
    c->tickSlot_ = static_cast<int>(s.items.size());
    c->tickGeneration_ = ProcessState::Generation();
    s.items.push_back(c);
  }
  static void Remove(T* c) {
    if (!s_state || c->tickSlot_ < 0 || c->tickGeneration_ != ProcessState::Generation()) return;
    auto& items = s_state->items;
    size_t slot = static_cast<size_t>(c->tickSlot_);
    if (slot >= items.size() || items[slot] != c) return;
    items[slot] = items.back();
    items[slot]->tickSlot_ = static_cast<int>(slot);
    items.pop_back();
    c->tickSlot_ = -1;
  }
  static const std::vector<T*>& Items() { return Get().items; }

 private:
  struct State {
    std::vector<T*> items;
  };
  static State& Get() {
    if (!s_state) {
      Engine::Get().AddHook(T::kTickPhase, T::kTickName, [] {
        if (!s_state) return;
        auto& items = s_state->items;
        for (size_t i = 0; i < items.size(); ++i) items[i]->TickFrame();
      });
      s_state = new State();
      ProcessState::OnReset([] {
        delete s_state;
        s_state = nullptr;
      });
    }
    return *s_state;
  }
  static inline State* s_state = nullptr;
};

// JSON readers: false (with `error`) on a wrong shape; never throw.
bool ReadVector3(const nlohmann::json& j, Vector3& out);
bool ReadGradient(const nlohmann::json& j, ColorGradient& out, std::string& error);
bool ReadCurve(const nlohmann::json& j, FloatCurve& out, std::string& error);
// A number or a [min, max] pair.
bool ReadRange(const nlohmann::json& j, float& min, float& max);

}  // namespace anim_detail
}  // namespace tt
