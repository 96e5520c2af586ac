#pragma once
// Trail simulation (drawing belongs to the renderer): points dropped behind the
// moving transform, each living `time` seconds. The renderer draws from the head
// (the transform now) through the points, newest first, with the width and colour
// at each point's place along the trail (0 at the head, 1 at the tail). Capacity is
// fixed, so sampling allocates nothing.
//
//   {"type": "TrailRenderer", "time": 0.3, "startWidth": 0.5, "endWidth": 0.2,
//    "colorGradient": [[0, [1,1,1,1]], [1, [1,1,1,0]]], "minVertexDistance": 0.1}
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimCommon.h"
#include "engine/scene/Scene.h"

namespace tt {

struct TrailPoint {
  Vector3 position;  // world
  float age = 0;     // seconds
};

class TrailRenderer : public Component {
 public:
  TrailRenderer();
  ~TrailRenderer() override;
  bool Configure(const nlohmann::json& props, std::string& error);

  float time = 5;  // how long a point lives
  float startWidth = 1, endWidth = 1;
  ColorGradient colorGradient;
  float minVertexDistance = 0.1f;
  bool emitting = true;

  void SetCapacity(int maxPoints);
  int capacity() const { return static_cast<int>(ring_.size()); }
  void Clear();

  int pointCount() const { return count_; }
  // 0 is the newest point.
  const TrailPoint& point(int i) const { return ring_[(head_ + capacity() - 1 - i) % capacity()]; }
  Vector3 headPosition() const;
  float WidthAt(float along) const { return Mathf::LerpUnclamped(startWidth, endWidth, Mathf::Clamp01(along)); }
  Color ColorAt(float along) const { return colorGradient.Evaluate(Mathf::Clamp01(along)); }
  // Where point i sits along the trail by age (0 head, 1 tail).
  float AlongOf(int i) const { return time > 0 ? point(i).age / time : 1.0f; }

  // Ages the points by `dt` and drops a new one when the transform has moved far
  // enough. The engine calls TickFrame in Phase::Trails.
  void Sample(float dt);
  void TickFrame();

  static constexpr Phase kTickPhase = Phase::Trails;
  static constexpr const char* kTickName = "trails";

 private:
  friend class anim_detail::TickList<TrailRenderer>;
  std::vector<TrailPoint> ring_;
  int head_ = 0;  // next slot to write
  int count_ = 0;
  int tickSlot_ = -1;
  int tickGeneration_ = -1;
};

}  // namespace tt
