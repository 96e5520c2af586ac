#pragma once
// Particle simulation (drawing belongs to the renderer, which reads `particles()`).
// Bursts and a continuous rate emit from a shape; each particle gets a lifetime,
// speed, size and colour from the start ranges, falls with the gravity modifier, and
// is tinted by the colour over its life. Capacity is fixed when configured, so
// emitting allocates nothing. Draws come from the system's own seeded source, taken
// from tt::Random when the system is made, so a run repeats for a given seed.
//
//   {"type": "ParticleSystem", "duration": 1, "looping": false, "startLifetime": [0.5, 1],
//    "startSpeed": [2, 4], "startSize": 0.2, "startColor": ["#ffcc00", "#ff6600"],
//    "gravityModifier": 1, "simulationSpace": "World", "maxParticles": 64,
//    "rateOverTime": 0, "bursts": [{"time": 0, "count": 20}],
//    "shape": {"type": "Sphere", "radius": 0.2}, "colorOverLifetime": [[0, [1,1,1,1]], [1, [1,1,1,0]]]}
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimCommon.h"
#include "engine/scene/Scene.h"

namespace tt {

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  Color startColor;
  Color color;  // start colour tinted by the colour over lifetime
  float startSize = 1;
  float size = 1;
  float lifetime = 1;
  float age = 0;
};

class ParticleSystem : public Component {
 public:
  enum class Space { Local, World };
  enum class ShapeType { Point, Sphere, Hemisphere, Circle, Cone };
  struct Range {
    float min = 0, max = 0;
  };
  struct Burst {
    float time = 0;
    int minCount = 0, maxCount = 0;
    int cycles = 1;
    float interval = 0.01f;
  };
  struct Shape {
    ShapeType type = ShapeType::Sphere;
    float radius = 1;
    float angle = 25;  // cone half-angle, degrees
  };

  ParticleSystem();
  ~ParticleSystem() override;
  bool Configure(const nlohmann::json& props, std::string& error);

  // Main module.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  Range startLifetime{5, 5};
  Range startSpeed{5, 5};
  Range startSize{1, 1};
  Color startColorMin = Color::white(), startColorMax = Color::white();
  float gravityModifier = 0;
  Space simulationSpace = Space::Local;
  bool unscaledTime = false;
  // Emission and shape.
  float rateOverTime = 10;
  std::vector<Burst> bursts;
  Shape shape;
  // Over lifetime (no keys: unchanged).
  ColorGradient colorOverLifetime;
  FloatCurve sizeOverLifetime;

  // Fixed room for live particles; emission beyond it is dropped.
  void SetCapacity(int maxParticles);
  int capacity() const { return capacity_; }
  void SetSeed(uint64_t seed) { random_.Seed(seed); }

  // Control. `withChildren` also reaches the particle systems below this object.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);  // stops emitting; live particles fade out
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  bool IsAlive(bool withChildren = true) const;  // emitting or still showing particles
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && !paused_ && !stopped_; }
  float time() const { return time_; }

  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  // Advances by `dt` seconds. The engine calls TickFrame in Phase::Particles.
  void Simulate(float dt);
  void TickFrame();

  static constexpr Phase kTickPhase = Phase::Particles;
  static constexpr const char* kTickName = "particles";

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class anim_detail::TickList<ParticleSystem>;
  template <class Fn>
  void ForSelfAndChildren(bool withChildren, Fn&& fn);
  void Restart();
  void EmitOne();
  void RunEmission(float from, float to);
  float Draw(Range r) { return random_.Range(r.min, r.max); }

  std::vector<Particle> particles_;
  std::vector<int> burstCyclesDone_;
  int capacity_ = 0;
  float time_ = 0;     // into the current loop, delay excluded
  float delayLeft_ = 0;
  float emitCarry_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool stopped_ = false;  // no more emission this play
  bool started_ = false;
  SmallRandom random_;
  int tickSlot_ = -1;
  int tickGeneration_ = -1;
};

}  // namespace tt
