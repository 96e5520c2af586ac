#pragma once
// Animator: a small state machine of procedural clips, driven by parameters
// (triggers, ints, floats, bools), declared in object templates:
//
//   {"type": "Animator", "default": "Idle",
//    "parameters": [{"name": "life", "type": "Int", "value": 0}],
//    "states": [
//      {"name": "Idle"},
//      {"name": "Hit", "clip": [{"prop": "scale", "keys": [[0, 1], [0.1, 1.2], [0.2, 1]]},
//                               {"prop": "color", "keys": [[0, [1,1,1,1]], [0.1, [1,0,0,1]], [0.2, [1,1,1,1]]]}]},
//      {"name": "Open", "clip": [{"prop": "rotation", "path": "Door", "keys": [[0, [0,0,0]], [1, [0,-90,0]]]}]}],
//    "transitions": [
//      {"from": "Any", "to": "Hit", "trigger": "Hit"},
//      {"from": "Hit", "to": "Idle", "exitTime": 1},
//      {"from": "Idle", "to": "Dead", "conditions": [{"param": "life", "op": "Equals", "value": 0}]}]}
//
// Clip properties, on the animator's object or the child at "path":
//   scale     factor on the local scale (a number or [x, y, z])
//   position  offset added to the local position ([x, y, z])
//   rotation  euler offset after the local rotation ([x, y, z] degrees)
//   active    the child's active flag (0 or 1; held, not blended)
//   color     the object's colour ([r, g, b, a] or "#rrggbb"), through ColorChannels
//   alpha     the alpha of that colour only
// Scale, position and rotation are layered on top of whatever else moves the object,
// so physics and tweens keep working under a clip; a state that does not animate a
// property puts it back (factor 1, offset 0, the colour it had before).
//
// Each frame (Phase::Animators): time advances, then the first transition whose
// conditions hold is taken (transitions from "Any" first, then the current state's,
// in declaration order; a trigger is consumed when its transition is taken and
// otherwise stays set until ResetTrigger), then the pose is applied. Names that are
// not parameters or states are ignored without a word.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimCommon.h"
#include "engine/scene/Scene.h"

namespace tt {

class Animator : public Component {
 public:
  enum class ParamType { Float, Int, Bool, Trigger };
  enum class Prop { Scale, Position, Rotation, Active, Color, Alpha };

  struct StateInfo {
    std::string_view name;
    float normalizedTime = 0;  // 1 at the end of the clip; keeps growing while a loop plays
    float length = 0;          // seconds
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
  };

  Animator();
  ~Animator() override;

  // Replaces the whole set-up from a template object. False (and `error`) on a bad one.
  bool Configure(const nlohmann::json& props, std::string& error);

  // Parameter ids, as the game caches them (`m_LifeHash`).
  static int StringToHash(std::string_view name);

  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetTrigger(int id);
  void ResetTrigger(int id);
  void SetInteger(int id, int value);
  void SetFloat(int id, float value);
  void SetBool(int id, bool value);
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const;  // triggers read as set or not
  bool HasParameter(std::string_view name) const;

  // Jumps to a state now (at a normalised time), without a transition.
  void Play(std::string_view state, float normalizedTime = 0);
  bool HasState(std::string_view state) const;
  StateInfo GetCurrentAnimatorStateInfo() const;
  std::string_view GetCurrentStateName() const { return GetCurrentAnimatorStateInfo().name; }
  float normalizedTime() const { return GetCurrentAnimatorStateInfo().normalizedTime; }

  float speed = 1;
  bool unscaledTime = false;

  // One step of `dt` seconds: time, transitions, pose. The engine calls TickFrame.
  void Tick(float dt);
  void TickFrame();

  static constexpr Phase kTickPhase = Phase::Animators;
  static constexpr const char* kTickName = "animators";

 protected:
  void OnDisable() override;

 private:
  friend class anim_detail::TickList<Animator>;
  struct Param {
    std::string name;
    int hash;
    ParamType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Key {
    float t;
    float v[4];
  };
  struct Track {
    int channel;
    std::vector<Key> keys;
  };
  struct State {
    std::string name;
    std::vector<Track> tracks;
    std::vector<int> trackOfChannel;  // channel -> track index or -1
    float length = 0;
    float speed = 1;
    bool loop = false;
  };
  enum class Op { If, IfNot, Equals, NotEqual, Greater, Less };
  struct Condition {
    int param;
    Op op;
    float value;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    float exitTime = -1;  // < 0: none
    bool canTransitionToSelf = false;
  };
  struct Channel {
    std::string path;
    Prop prop;
    Ref<Transform> target;
    bool resolved = false;
    bool applied = false;  // something is layered on the target now
    Vector3 lastScale{1, 1, 1}, restScale{1, 1, 1};
    Vector3 lastOffset{};
    Quaternion lastRotation{};
    int colorChannel = -1;
    Color restColor{};
  };

  Param* FindParam(int hash);
  const Param* FindParam(int hash) const;
  int FindState(std::string_view name) const;
  int ParamFor(const std::string& name, ParamType type);
  bool Holds(const Transition& t) const;
  void Enter(int state, float time);
  bool TryTransitions();
  void ApplyPose();
  void ApplyChannel(Channel& c, const Track* track, float time);
  Transform* Resolve(Channel& c);
  void Sample(const Track& t, float time, float out[4]) const;
  void RestoreAll();

  std::vector<Param> params_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::vector<Channel> channels_;
  int current_ = -1;
  float time_ = 0;
  int tickSlot_ = -1;
  int tickGeneration_ = -1;
};

}  // namespace tt
