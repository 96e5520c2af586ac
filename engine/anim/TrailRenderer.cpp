/*
 * Keeps the recent positions of a moving transform in a ring whose size changes only through
 * SetCapacity. Each frame TickFrame hands the frame time to Sample, which ages the points, drops
 * expired ones from the back and then may write a new one at head_. The live points are the count_
 * slots just behind head_.
 */
#include "engine/anim/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace tt {

namespace {
constexpr int kDefaultCapacity = 128;
}

TrailRenderer::TrailRenderer() {
  SetCapacity(kDefaultCapacity);
  anim_detail::TickList<TrailRenderer>::Add(this);
}

TrailRenderer::~TrailRenderer() { anim_detail::TickList<TrailRenderer>::Remove(this); }

void TrailRenderer::SetCapacity(int n) {
  // At least two slots keep the modulo in point() valid. Assigning also wipes the old points, so
  // head_ and count_ must restart with it.
  ring_.assign(static_cast<size_t>(std::clamp(n, 2, 100000)), TrailPoint{});
  head_ = 0;
  count_ = 0;
}

void TrailRenderer::Clear() {
  head_ = 0;
  count_ = 0;
}

Vector3 TrailRenderer::headPosition() const { return gameObject() ? transform()->position() : Vector3::zero(); }

bool TrailRenderer::Configure(const nlohmann::json& p, std::string& error) {
  try {
    time = std::max(0.0f, p.value("time", time));
    startWidth = p.value("startWidth", startWidth);
    endWidth = p.value("endWidth", endWidth);
    minVertexDistance = std::max(0.0f, p.value("minVertexDistance", minVertexDistance));
    emitting = p.value("emitting", emitting);
    if (p.contains("maxPoints")) SetCapacity(p.at("maxPoints").get<int>());
    if (p.contains("colorGradient") && !anim_detail::ReadGradient(p.at("colorGradient"), colorGradient, error))
      return false;
  } catch (const std::exception& e) {
    error = std::string("TrailRenderer: ") + e.what();
    return false;
  }
  return true;
}

void TrailRenderer::Sample(float dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  int cap = capacity();
  // With capacity 16 and head_ 0, the newest point is slot (0 + 16 - 1) % 16 = 15; adding cap
  // keeps the index from going negative.
  for (int i = 0; i < count_; ++i) ring_[(head_ + cap - 1 - i) % cap].age += dt;
  // The oldest sit at the back: drop those past their time.
  while (count_ > 0 && point(count_ - 1).age >= time) --count_;
  if (!emitting || !gameObject()) return;
  Vector3 now = transform()->position();
  // An empty trail skips the distance test, so even an object at rest gets a first point.
  if (count_ > 0 && Vector3::Distance(point(0).position, now) < minVertexDistance) return;
  ring_[head_] = {now, 0.0f};
  head_ = (head_ + 1) % cap;
  count_ = std::min(count_ + 1, cap);  // full: the oldest is overwritten
}

void TrailRenderer::TickFrame() {
  if (!isActiveAndEnabled()) return;
  Sample(Time::deltaTime());
}

}  // namespace tt
