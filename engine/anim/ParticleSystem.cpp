/*
 * Emits, ages and moves particles held in one flat vector that emission never grows past a set
 * capacity. Configure fills the settings from JSON, the control calls set the playing, paused and
 * stopped flags, and TickFrame hands frame time to Simulate. Simulate updates the live particles
 * first and then gives the time to RunEmission, which creates new ones through EmitOne, so a new
 * particle keeps age 0 until the next step. A play that ends by itself keeps playing_ set until
 * its last particle is gone.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace tt {

using nlohmann::json;

namespace {
constexpr float kGravity = -9.81f;
constexpr int kDefaultCapacity = 256;
constexpr int kMaxCapacity = 100000;
}  // namespace

ParticleSystem::ParticleSystem() : random_(Random::EffectsEngine()()) {
  SetCapacity(kDefaultCapacity);
  anim_detail::TickList<ParticleSystem>::Add(this);
}

ParticleSystem::~ParticleSystem() { anim_detail::TickList<ParticleSystem>::Remove(this); }

// Shrinking drops particles from the end of the vector. The reserve lets EmitOne push without
// reallocating, because it refuses to go past capacity_.
void ParticleSystem::SetCapacity(int n) {
  capacity_ = std::clamp(n, 0, kMaxCapacity);
  if (static_cast<int>(particles_.size()) > capacity_) particles_.resize(capacity_);
  particles_.reserve(capacity_);
}

// Most keys fall back to the field's present value, so a partial object changes only what it
// names. A value of the wrong JSON type throws, and the catch turns that into error text.
bool ParticleSystem::Configure(const json& p, std::string& error) {
  using namespace anim_detail;
  try {
    duration = std::max(0.0f, p.value("duration", duration));
    looping = p.value("looping", looping);
    playOnAwake = p.value("playOnAwake", playOnAwake);
    startDelay = std::max(0.0f, p.value("startDelay", startDelay));
    gravityModifier = p.value("gravityModifier", gravityModifier);
    rateOverTime = std::max(0.0f, p.value("rateOverTime", rateOverTime));
    unscaledTime = p.value("unscaledTime", unscaledTime);
    auto range = [&](const char* key, Range& r) {
      if (p.contains(key) && !ReadRange(p.at(key), r.min, r.max)) {
        error = std::string("ParticleSystem: ") + key + " must be a number or [min, max]";
        return false;
      }
      return true;
    };
    if (!range("startLifetime", startLifetime) || !range("startSpeed", startSpeed) || !range("startSize", startSize))
      return false;
    if (p.contains("startColor")) {
      const json& c = p.at("startColor");
      // A single colour is tried first because [r, g, b, a] is an array too. Only when that fails
      // is a two-element array read as a pair of colours.
      bool ok = ReadColor(c, startColorMin);
      if (ok) {
        startColorMax = startColorMin;
      } else {
        ok = c.is_array() && c.size() == 2 && ReadColor(c[0], startColorMin) && ReadColor(c[1], startColorMax);
      }
      if (!ok) {
        error = "ParticleSystem: startColor must be a colour or [colour, colour]";
        return false;
      }
    }
    if (p.contains("simulationSpace")) {
      std::string s = p.at("simulationSpace").get<std::string>();
      if (s != "Local" && s != "World") {
        error = "ParticleSystem: simulationSpace is Local or World";
        return false;
      }
      simulationSpace = s == "World" ? Space::World : Space::Local;
    }
    if (p.contains("maxParticles")) SetCapacity(p.at("maxParticles").get<int>());
    if (p.contains("seed")) SetSeed(p.at("seed").get<uint64_t>());
    if (p.contains("bursts")) {
      bursts.clear();
      for (auto& b : p.at("bursts")) {
        Burst burst;
        burst.time = std::max(0.0f, b.value("time", 0.0f));
        float lo = 0, hi = 0;
        if (!b.contains("count") || !ReadRange(b.at("count"), lo, hi)) {
          error = "ParticleSystem: a burst needs a count";
          return false;
        }
        // The casts drop fractions, so a range of 2.9 to 5.5 gives 2 to 5 particles. Raising
        // maxCount to at least minCount keeps the spread in RunEmission from going negative.
        burst.minCount = std::max(0, static_cast<int>(lo));
        burst.maxCount = std::max(burst.minCount, static_cast<int>(hi));
        burst.cycles = std::max(1, b.value("cycles", 1));
        burst.interval = std::max(0.0f, b.value("interval", 0.01f));
        bursts.push_back(burst);
      }
    }
    if (p.contains("shape")) {
      const json& s = p.at("shape");
      std::string type = s.value("type", std::string("Sphere"));
      if (type == "Point") shape.type = ShapeType::Point;
      else if (type == "Sphere") shape.type = ShapeType::Sphere;
      else if (type == "Hemisphere") shape.type = ShapeType::Hemisphere;
      else if (type == "Circle") shape.type = ShapeType::Circle;
      else if (type == "Cone") shape.type = ShapeType::Cone;
      else {
        error = "ParticleSystem: unknown shape " + type;
        return false;
      }
      shape.radius = std::max(0.0f, s.value("radius", shape.radius));
      shape.angle = Mathf::Clamp(s.value("angle", shape.angle), 0.0f, 90.0f);
    }
    if (p.contains("colorOverLifetime") && !ReadGradient(p.at("colorOverLifetime"), colorOverLifetime, error))
      return false;
    if (p.contains("sizeOverLifetime") && !ReadCurve(p.at("sizeOverLifetime"), sizeOverLifetime, error)) return false;
  } catch (const std::exception& e) {
    error = std::string("ParticleSystem: ") + e.what();
    return false;
  }
  // RunEmission indexes these counters by burst, so there must be one for each entry in bursts.
  burstCyclesDone_.assign(bursts.size(), 0);
  return true;
}

// ---- control ------------------------------------------------------------------------------

template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
  // This system is handled first and the search then starts at each child, so fn does not reach
  // this one a second time.
  fn(*this);
  if (!withChildren || !gameObject()) return;
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    std::vector<ParticleSystem*> below;  // control calls are rare; only ticks must not allocate
    t->GetChild(i)->gameObject()->GetComponentsInChildren(below, true);
    for (ParticleSystem* ps : below) fn(*ps);
  }
}

// Rewinds the clock, delay, rate remainder and burst counters. Live particles and the playing and
// paused flags are left to the caller.
void ParticleSystem::Restart() {
  time_ = 0;
  delayLeft_ = startDelay;
  emitCarry_ = 0;
  stopped_ = false;
  burstCyclesDone_.assign(bursts.size(), 0);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    // Resuming from a pause returns before Restart, so the clock and burst counters carry on where
    // they were.
    if (ps.paused_) {
      ps.paused_ = false;
      return;
    }
    // A system that is still emitting is left alone. One that has stopped but still shows
    // particles restarts, and the old particles live on beside the new.
    if (ps.playing_ && !ps.stopped_) return;
    ps.Restart();
    ps.playing_ = true;
  });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForSelfAndChildren(withChildren, [clear](ParticleSystem& ps) {
    ps.playing_ = false;
    ps.paused_ = false;
    ps.stopped_ = true;
    if (clear) ps.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.playing_) ps.paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  // A system waiting out its start delay counts as emitting, so it is alive before its first
  // particle appears.
  if (isEmitting() || !particles_.empty()) return true;
  if (!withChildren || !gameObject()) return false;
  std::vector<ParticleSystem*> below;
  gameObject()->GetComponentsInChildren(below, true);
  for (ParticleSystem* ps : below)
    if (ps != this && (ps->isEmitting() || !ps->particles_.empty())) return true;
  return false;
}

// Works whether or not the system is playing, since Simulate moves live particles before it looks
// at playing_. Anything beyond capacity is dropped.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

// A template's system starts itself, like one placed in a scene; re-enabling an
// object restarts it (pooled effects are hidden and shown again to replay).
void ParticleSystem::Start() {
  started_ = true;
  // The playing_ check keeps a Play made before Start from being restarted. Children are left out
  // because each system starts itself here.
  if (playOnAwake && !playing_) Play(false);
}

void ParticleSystem::OnEnable() {
  // An enable that comes before Start does nothing here and leaves the first play to Start. Later
  // enables replay from an empty system.
  if (started_ && playOnAwake) {
    particles_.clear();
    Restart();
    playing_ = true;
    paused_ = false;
  }
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  playing_ = false;
  paused_ = false;
}

// ---- simulation ---------------------------------------------------------------------------

void ParticleSystem::EmitOne() {
  // Tested before any random draw, so a dropped particle does not advance the seeded sequence.
  if (static_cast<int>(particles_.size()) >= capacity_) return;
  Vector3 dir, pos;
  auto inSphere = [&] {
    Vector3 d;
    do {
      d = {random_.Range(-1, 1), random_.Range(-1, 1), random_.Range(-1, 1)};
    } while (d.SqrMagnitude() > 1 || d.SqrMagnitude() < 1e-8f);
    return d;
  };
  switch (shape.type) {
    case ShapeType::Point:
      dir = inSphere().Normalized();
      break;
    case ShapeType::Sphere:
    case ShapeType::Hemisphere: {
      Vector3 d = inSphere();
      if (shape.type == ShapeType::Hemisphere) d.z = std::fabs(d.z);
      pos = d * shape.radius;
      dir = d.Normalized();
      break;
    }
    case ShapeType::Circle: {
      float a = random_.Range(0, 2 * Mathf::PI);
      // The square root spreads points evenly over the disc's area. A draw of 0.25 gives half the
      // radius, and that inner disc holds a quarter of the area.
      float r = std::sqrt(random_.Value()) * shape.radius;
      dir = {std::cos(a), std::sin(a), 0};
      pos = dir * r;
      break;
    }
    case ShapeType::Cone: {
      float a = random_.Range(0, 2 * Mathf::PI);
      float r = std::sqrt(random_.Value());
      Vector3 ring{std::cos(a) * r, std::sin(a) * r, 0};
      pos = ring * shape.radius;
      float spread = std::tan(shape.angle * Mathf::Deg2Rad);
      // The tilt grows with distance from the axis: a particle at the centre flies straight
      // forward, one on the rim leans by the full shape.angle.
      dir = (Vector3::forward() + ring * spread).Normalized();
      break;
    }
  }
  Particle pt;
  if (simulationSpace == Space::World && gameObject()) {
    // World particles take the object's transform once, at birth, so moving the object later does
    // not drag them along.
    pt.position = transform()->TransformPoint(pos);
    dir = transform()->TransformDirection(dir);
  } else {
    pt.position = pos;
  }
  // The order of the draws from here on is part of what a seed reproduces. Adding or swapping one
  // changes every later particle of a seeded run.
  pt.velocity = dir * Draw(startSpeed);
  // One draw blends all four components together, so the result lies on the line between the two
  // colours.
  pt.startColor = Color::Lerp(startColorMin, startColorMax, random_.Value());
  pt.color = pt.startColor;
  pt.startSize = pt.size = Draw(startSize);
  pt.lifetime = Draw(startLifetime);
  pt.age = 0;
  particles_.push_back(pt);
}

void ParticleSystem::RunEmission(float from, float to) {
  // The fraction is carried between steps so that low rates still emit. At 10 per second and steps
  // of 0.016 s each adds 0.16; the seventh reaches 1.12, emits one particle and keeps 0.12.
  emitCarry_ += rateOverTime * (to - from);
  int n = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(n);
  for (int i = 0; i < n; ++i) EmitOne();
  for (size_t b = 0; b < bursts.size(); ++b) {
    const Burst& burst = bursts[b];
    int& done = burstCyclesDone_[b];
    // Only the end of the span is compared, and the counter stops repeats. With time 0.2, interval
    // 0.1 and 3 cycles, a step ending at 0.35 fires the cycles due at 0.2 and 0.3 and leaves 0.4
    // for later.
    while (done < burst.cycles && burst.time + burst.interval * static_cast<float>(done) <= to) {
      // The added 1 makes maxCount reachable: for 2 to 4, the draw times 3 truncates to 0, 1 or 2.
      // The min below covers a draw of exactly 1.
      int count = burst.minCount + static_cast<int>(random_.Value() * static_cast<float>(burst.maxCount - burst.minCount + 1));
      Emit(std::min(count, burst.maxCount));
      ++done;
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (!std::isfinite(dt) || dt <= 0 || paused_) return;
  // Age and move what is alive; a particle of no lifetime is gone at once.
  Vector3 gravity{0, kGravity * gravityModifier, 0};
  // Local particles move in the object's axes, so world gravity is turned into them; otherwise a
  // rotated emitter's particles would fall sideways.
  if (simulationSpace == Space::Local && gameObject()) gravity = transform()->rotation().Inverse() * gravity;
  bool tint = !colorOverLifetime.keys.empty();
  bool grow = !sizeOverLifetime.keys.empty();
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is updated next. Removal
      // is cheap but does not keep particles in order.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    float life = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    if (tint) {
      Color c = colorOverLifetime.Evaluate(life);
      p.color = {p.startColor.r * c.r, p.startColor.g * c.g, p.startColor.b * c.b, p.startColor.a * c.a};
    }
    if (grow) p.size = p.startSize * sizeOverLifetime.Evaluate(life);
    ++i;
  }
  if (playing_ && stopped_ && particles_.empty()) playing_ = false;  // a finished play is over
  if (!playing_ || stopped_) return;
  float left = dt;
  if (delayLeft_ > 0) {
    // The delay uses up only its share of the step. With 0.5 s left and a step of 0.6 s, emission
    // still gets 0.1 s.
    float wait = std::min(delayLeft_, left);
    delayLeft_ -= wait;
    left -= wait;
    if (left <= 0) return;
  }
  // Emit over the loop(s) this step covers.
  while (left > 0) {
    if (duration <= 0) {  // nothing to loop over, even when looping: bursts once, then done
      // An empty span adds nothing to the rate, so only burst cycles due at time 0 fire.
      RunEmission(0, 0);
      stopped_ = true;
      break;
    }
    // Cutting the step at the loop's end keeps each span inside one loop. With duration 1, time_
    // 0.9 and 0.3 s left, it emits over 0.9 to 1, wraps, then covers 0 to 0.2.
    float step = std::min(left, duration - time_);
    RunEmission(time_, time_ + step);
    time_ += step;
    left -= step;
    if (time_ >= duration) {
      if (!looping) {
        time_ = duration;
        stopped_ = true;
        break;
      }
      time_ = 0;
      // Clearing the counters lets the bursts fire again in the new loop. emitCarry_ is kept, so
      // the continuous rate runs evenly across the wrap.
      burstCyclesDone_.assign(bursts.size(), 0);
    }
  }
}

void ParticleSystem::TickFrame() {
  if (!isActiveAndEnabled()) return;
  Simulate(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace tt
