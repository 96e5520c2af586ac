/*
 * Runs a state machine whose states are keyframed clips, and writes the current clip's pose to
 * this object and its children. Configure builds parameters, states, channels and transitions from
 * JSON; each Tick then advances the time, takes at most one transition and applies the pose. A
 * channel is one property of one path and is shared by all states, so a state without a track for
 * it can give back what an earlier state changed. Scale, position and rotation are layered on the
 * transform's own value by undoing the last contribution before adding the new one.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ColorChannels.h"
#include "engine/core/Time.h"

namespace tt {

using nlohmann::json;

Animator::Animator() { anim_detail::TickList<Animator>::Add(this); }
Animator::~Animator() { anim_detail::TickList<Animator>::Remove(this); }

// Parameters are looked up by this hash alone, so two names with the same hash would share one
// parameter. The result may be negative.
int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ---- configuration -------------------------------------------------------------------

namespace {

bool ParseType(const std::string& s, Animator::ParamType& out) {
  if (s == "Float") out = Animator::ParamType::Float;
  else if (s == "Int") out = Animator::ParamType::Int;
  else if (s == "Bool") out = Animator::ParamType::Bool;
  else if (s == "Trigger") out = Animator::ParamType::Trigger;
  else return false;
  return true;
}

bool ParseProp(const std::string& s, Animator::Prop& out) {
  if (s == "scale") out = Animator::Prop::Scale;
  else if (s == "position") out = Animator::Prop::Position;
  else if (s == "rotation") out = Animator::Prop::Rotation;
  else if (s == "active") out = Animator::Prop::Active;
  else if (s == "color") out = Animator::Prop::Color;
  else if (s == "alpha") out = Animator::Prop::Alpha;
  else return false;
  return true;
}

// The value part of a key: everything after its time.
bool ParseKeyValue(const json& key, Animator::Prop prop, float out[4]) {
  // Both spellings give the same value: [0.5, [1, 2, 3]] and [0.5, 1, 2, 3] each yield [1, 2, 3].
  json v = key.size() == 2 ? key[1] : json(std::vector<json>(key.begin() + 1, key.end()));
  switch (prop) {
    case Animator::Prop::Scale:
    case Animator::Prop::Position:
    case Animator::Prop::Rotation: {
      Vector3 p;
      // A single number means a uniform scale; for a position or rotation it is refused, since
      // ReadVector3 would copy it to all axes.
      if (prop != Animator::Prop::Scale && v.is_number()) return false;
      if (!anim_detail::ReadVector3(v, p)) return false;
      out[0] = p.x, out[1] = p.y, out[2] = p.z;
      return true;
    }
    // Stored as 0 or 1 and blended like other keys; ApplyChannel switches on above 0.5, so false
    // at 0 s and true at 1 s turns on just after 0.5 s.
    case Animator::Prop::Active:
      if (v.is_boolean()) out[0] = v.get<bool>() ? 1.0f : 0.0f;
      else if (v.is_number()) out[0] = v.get<float>();
      else return false;
      return true;
    case Animator::Prop::Alpha:
      if (!v.is_number()) return false;
      out[0] = v.get<float>();
      return true;
    case Animator::Prop::Color: {
      Color c;
      if (!ReadColor(v, c)) return false;
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      return true;
    }
  }
  return false;
}

}  // namespace

// Finds or creates the parameter, so a transition may use one that was not declared. An existing
// parameter keeps its type, and `type` is ignored.
int Animator::ParamFor(const std::string& name, ParamType type) {
  int h = StringToHash(name);
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].hash == h) return static_cast<int>(i);
  params_.push_back({name, h, type});
  return static_cast<int>(params_.size() - 1);
}

bool Animator::Configure(const json& props, std::string& error) {
  // Must come before the channels are cleared, as they hold the rest values needed to undo the
  // present pose.
  RestoreAll();
  params_.clear();
  states_.clear();
  transitions_.clear();
  channels_.clear();
  // With no current state, Tick and ApplyPose do nothing, so a failure below leaves the animator
  // idle.
  current_ = -1;
  time_ = 0;
  try {
    if (props.contains("parameters")) {
      for (auto& p : props.at("parameters")) {
        ParamType type;
        if (!ParseType(p.value("type", std::string("Trigger")), type)) {
          error = "Animator: unknown parameter type " + p.value("type", std::string());
          return false;
        }
        std::string name = p.at("name").get<std::string>();
        Param& par = params_[ParamFor(name, type)];
        // Set again because ParamFor does not change the type of a name listed earlier.
        par.type = type;
        if (p.contains("value")) {
          const json& v = p.at("value");
          // All three forms are filled from one value: 2.6 gives true, 2.6 and 3, while true gives
          // 1.0 and 1.
          par.b = v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<float>() != 0);
          par.f = v.is_number() ? v.get<float>() : (par.b ? 1.0f : 0.0f);
          par.i = static_cast<int>(std::lround(par.f));
        }
      }
    }
    if (!props.contains("states") || !props.at("states").is_array() || props.at("states").empty()) {
      error = "Animator: needs at least one state";
      return false;
    }
    for (auto& s : props.at("states")) {
      State st;
      st.name = s.at("name").get<std::string>();
      if (FindState(st.name) >= 0) {
        error = "Animator: state listed twice: " + st.name;
        return false;
      }
      st.loop = s.value("loop", false);
      st.speed = s.value("speed", 1.0f);
      float lastKey = 0;
      if (s.contains("clip")) {
        for (auto& tr : s.at("clip")) {
          Prop prop;
          std::string propName = tr.at("prop").get<std::string>();
          if (!ParseProp(propName, prop)) {
            error = "Animator: unknown clip property " + propName;
            return false;
          }
          std::string path = tr.value("path", std::string());
          int channel = -1;
          // States that animate the same property of the same path share one channel, and with it
          // one rest value.
          for (size_t c = 0; c < channels_.size(); ++c)
            if (channels_[c].path == path && channels_[c].prop == prop) channel = static_cast<int>(c);
          if (channel < 0) {
            channels_.push_back({});
            channels_.back().path = path;
            channels_.back().prop = prop;
            channel = static_cast<int>(channels_.size() - 1);
          }
          Track track{channel, {}};
          for (auto& k : tr.at("keys")) {
            Key key{0, {0, 0, 0, 0}};
            if (!k.is_array() || k.size() < 2 || !k[0].is_number() || !ParseKeyValue(k, prop, key.v)) {
              error = "Animator: bad key in " + st.name + "/" + propName;
              return false;
            }
            key.t = std::max(0.0f, k[0].get<float>());
            track.keys.push_back(key);
          }
          // Sample reads the first key unchecked, so a track without keys must not be stored.
          if (track.keys.empty()) continue;
          std::stable_sort(track.keys.begin(), track.keys.end(), [](const Key& a, const Key& b) { return a.t < b.t; });
          lastKey = std::max(lastKey, track.keys.back().t);
          st.tracks.push_back(std::move(track));
        }
      }
      // Without a given length the clip lasts until the latest key of its tracks: ends at 0.4 and
      // 0.7 give 0.7.
      st.length = std::max(0.0f, s.value("length", lastKey));
      states_.push_back(std::move(st));
    }
    // Done once all states are read, because a later state may add channels and each table needs
    // an entry for every one. If a clip lists a channel twice, the later track wins.
    for (auto& st : states_) {
      st.trackOfChannel.assign(channels_.size(), -1);
      for (size_t t = 0; t < st.tracks.size(); ++t) st.trackOfChannel[st.tracks[t].channel] = static_cast<int>(t);
    }
    if (props.contains("transitions")) {
      for (auto& t : props.at("transitions")) {
        Transition tr;
        std::string from = t.value("from", std::string("Any"));
        std::string to = t.at("to").get<std::string>();
        // -1 marks a transition that can start from whatever state is current.
        tr.from = from == "Any" ? -1 : FindState(from);
        tr.to = FindState(to);
        if ((from != "Any" && tr.from < 0) || tr.to < 0) {
          error = "Animator: transition names an unknown state: " + from + " -> " + to;
          return false;
        }
        if (t.contains("trigger"))
          tr.conditions.push_back({ParamFor(t.at("trigger").get<std::string>(), ParamType::Trigger), Op::If, 0});
        if (t.contains("conditions")) {
          for (auto& c : t.at("conditions")) {
            std::string param = c.at("param").get<std::string>();
            std::string op = c.value("op", std::string("If"));
            Condition cond{0, Op::If, 0};
            const json value = c.value("value", json());
            if (op == "If" || op == "IfNot") {
              cond.op = op == "If" ? Op::If : Op::IfNot;
              // A false value inverts the test: "If" with false becomes IfNot, and "IfNot" with
              // false becomes If.
              if (value.is_boolean() && !value.get<bool>()) cond.op = cond.op == Op::If ? Op::IfNot : Op::If;
              const Param* known = nullptr;
              for (auto& p : params_)
                if (p.name == param) known = &p;
              // An undeclared name becomes a Bool, not a Trigger, so taking the transition does
              // not clear it.
              cond.param = ParamFor(param, known ? known->type : ParamType::Bool);
            } else {
              if (op == "Equals" || op == "==") cond.op = Op::Equals;
              else if (op == "NotEqual" || op == "!=") cond.op = Op::NotEqual;
              else if (op == "Greater" || op == ">") cond.op = Op::Greater;
              else if (op == "Less" || op == "<") cond.op = Op::Less;
              else {
                error = "Animator: unknown condition op " + op;
                return false;
              }
              if (!value.is_number()) {
                error = "Animator: condition on " + param + " needs a number";
                return false;
              }
              cond.value = value.get<float>();
              // The number picks the type of an undeclared parameter: 2 makes an Int, 0.5 a Float.
              bool whole = std::floor(cond.value) == cond.value;
              cond.param = ParamFor(param, whole ? ParamType::Int : ParamType::Float);
            }
            tr.conditions.push_back(cond);
          }
        }
        tr.exitTime = t.value("exitTime", -1.0f);
        bool hasTrigger = false;
        // Restarting the current state is allowed by default only with a trigger, which is used up
        // when taken. A Bool that stays true would restart the state on every tick.
        for (auto& c : tr.conditions) hasTrigger = hasTrigger || params_[c.param].type == ParamType::Trigger;
        tr.canTransitionToSelf = t.value("canTransitionToSelf", hasTrigger);
        if (tr.conditions.empty() && tr.exitTime < 0) {
          error = "Animator: transition " + from + " -> " + to + " has no condition and no exit time";
          return false;
        }
        transitions_.push_back(std::move(tr));
      }
    }
    // Without a "default" the first listed state starts.
    int start = props.contains("default") ? FindState(props.at("default").get<std::string>()) : 0;
    if (start < 0) {
      error = "Animator: unknown default state";
      return false;
    }
    // Only sets the state and time; the first pose is written by the next Tick or Play.
    Enter(start, 0);
  } catch (const std::exception& e) {
    error = std::string("Animator: ") + e.what();
    return false;
  }
  return true;
}

// ---- parameters -------------------------------------------------------------------------

Animator::Param* Animator::FindParam(int hash) {
  for (auto& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}
const Animator::Param* Animator::FindParam(int hash) const {
  for (auto& p : params_)
    if (p.hash == hash) return &p;
  return nullptr;
}

// The trigger stays set until a transition conditioned on it is taken or ResetTrigger clears it.
// Unknown ids and other types are ignored.
void Animator::SetTrigger(int id) {
  if (Param* p = FindParam(id); p && p->type == ParamType::Trigger) p->b = true;
}
void Animator::ResetTrigger(int id) {
  if (Param* p = FindParam(id); p && p->type == ParamType::Trigger) p->b = false;
}
// Int and Float parameters accept either setter and keep both forms in step, as Holds reads the
// one that matches the type.
void Animator::SetInteger(int id, int v) {
  if (Param* p = FindParam(id); p && (p->type == ParamType::Int || p->type == ParamType::Float)) {
    p->i = v;
    p->f = static_cast<float>(v);
  }
}
void Animator::SetFloat(int id, float v) {
  if (Param* p = FindParam(id); p && (p->type == ParamType::Float || p->type == ParamType::Int) && std::isfinite(v)) {
    p->f = v;
    // An Int parameter is compared by this rounded value: 1.4 counts as 1 and 2.5 as 3.
    p->i = static_cast<int>(std::lround(v));
  }
}
void Animator::SetBool(int id, bool v) {
  if (Param* p = FindParam(id); p && p->type == ParamType::Bool) p->b = v;
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = FindParam(StringToHash(name));
  return p ? p->i : 0;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(StringToHash(name));
  return p ? p->f : 0.0f;
}
// For a Trigger this tells whether it is still waiting to be used.
bool Animator::GetBool(std::string_view name) const {
  const Param* p = FindParam(StringToHash(name));
  return p && p->b;
}
bool Animator::HasParameter(std::string_view name) const { return FindParam(StringToHash(name)) != nullptr; }

// ---- states -------------------------------------------------------------------------------

int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}
bool Animator::HasState(std::string_view name) const { return FindState(name) >= 0; }

void Animator::Play(std::string_view state, float normalizedTime) {
  int s = FindState(state);
  if (s < 0) return;
  float nt = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
  // The start is a fraction of the clip: 0.5 of a 2 s clip starts at 1 s. The pose is applied at
  // once, without checking transitions.
  Enter(s, nt * states_[s].length);
  ApplyPose();
}

Animator::StateInfo Animator::GetCurrentAnimatorStateInfo() const {
  if (current_ < 0) return {};
  const State& s = states_[current_];
  // A clip of no length is over as soon as it starts.
  float nt = s.length > 0 ? time_ / s.length : 1.0f;
  return {s.name, nt, s.length, s.loop};
}

void Animator::Enter(int state, float time) {
  current_ = state;
  time_ = time;
}

bool Animator::Holds(const Transition& t) const {
  if (t.from >= 0 && t.from != current_) return false;
  if (t.to == current_ && !t.canTransitionToSelf) return false;
  // An exit time is a fraction of the clip and a lower bound: 0.9 of a 2 s clip holds from 1.8 s
  // on. A negative one is no limit.
  if (t.exitTime >= 0 && GetCurrentAnimatorStateInfo().normalizedTime < t.exitTime) return false;
  // All conditions must hold; with none listed, the exit time alone decides.
  for (auto& c : t.conditions) {
    const Param& p = params_[c.param];
    bool ok = false;
    float v = p.type == ParamType::Int ? static_cast<float>(p.i) : p.f;
    switch (c.op) {
      case Op::If: ok = p.b; break;
      case Op::IfNot: ok = !p.b; break;
      case Op::Equals: ok = v == c.value; break;
      case Op::NotEqual: ok = v != c.value; break;
      case Op::Greater: ok = v > c.value; break;
      case Op::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::TryTransitions() {
  // "Any" transitions first, then those of the current state, each in order.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& t : transitions_) {
      if ((pass == 0) != (t.from < 0) || !Holds(t)) continue;
      // Only the triggers of the taken transition are used up; others stay set for a later tick.
      for (auto& c : t.conditions)
        if (params_[c.param].type == ParamType::Trigger) params_[c.param].b = false;
      Enter(t.to, 0);
      return true;
    }
  return false;
}

void Animator::Tick(float dt) {
  if (current_ < 0) return;
  // A zero, negative or non-finite step leaves the time alone, but transitions and pose still run,
  // so Tick(0) makes a parameter change take effect at once.
  if (std::isfinite(dt) && dt > 0) time_ += dt * speed * states_[current_].speed;
  TryTransitions();
  ApplyPose();
}

void Animator::TickFrame() {
  // The tick list also holds disabled animators, so the check has to be here.
  if (!isActiveAndEnabled()) return;
  Tick(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Gives back the rest values but keeps state and time, so the clip resumes where it stopped when
// enabled again.
void Animator::OnDisable() { RestoreAll(); }

// ---- pose -------------------------------------------------------------------------------------

void Animator::Sample(const Track& t, float time, float out[4]) const {
  // Needs at least one key and time order, both ensured by Configure. Before the first key and
  // after the last, the end value holds.
  const auto& k = t.keys;
  if (time <= k.front().t) {
    std::copy(k.front().v, k.front().v + 4, out);
    return;
  }
  for (size_t i = 1; i < k.size(); ++i) {
    if (time <= k[i].t) {
      float span = k[i].t - k[i - 1].t;
      // Between keys at 0.2 and 0.6, time 0.3 gives u = 0.1 / 0.4 = 0.25, so values 1 and 3 blend
      // to 1.5. Rotations blend as angles: 0 to 350 degrees turns the long way round.
      float u = span > 0 ? (time - k[i - 1].t) / span : 1.0f;
      for (int j = 0; j < 4; ++j) out[j] = k[i - 1].v[j] + (k[i].v[j] - k[i - 1].v[j]) * u;
      return;
    }
  }
  std::copy(k.back().v, k.back().v + 4, out);
}

Transform* Animator::Resolve(Channel& c) {
  // A path that was not found, or whose target is gone, is searched again on the next use, so a
  // child added later is picked up.
  if (c.resolved && c.target) return c.target.get();
  c.resolved = true;
  Transform* self = transform();
  c.target = c.path.empty() ? self : (self ? self->Find(c.path) : nullptr);
  return c.target.get();
}

void Animator::ApplyPose() {
  if (current_ < 0) return;
  const State& s = states_[current_];
  float t = time_;
  // Wraps a loop: 5 s in a 2 s clip samples 1 s. Other clips run past their end and Sample holds
  // the last key.
  if (s.loop && s.length > 0) t = std::fmod(time_, s.length);
  for (size_t i = 0; i < channels_.size(); ++i) {
    int track = s.trackOfChannel[i];
    ApplyChannel(channels_[i], track >= 0 ? &s.tracks[track] : nullptr, t);
  }
}

void Animator::ApplyChannel(Channel& c, const Track* track, float time) {
  // A null track asks for the rest value back; if this channel has changed nothing, the object is
  // left alone.
  if (!track && !c.applied) return;
  Transform* tr = Resolve(c);
  if (!tr) return;
  float v[4] = {0, 0, 0, 0};
  if (track) Sample(*track, time, v);
  switch (c.prop) {
    case Prop::Scale: {
      Vector3 factor = track ? Vector3(v[0], v[1], v[2]) : Vector3::one();
      // Dividing out the last factor finds the rest scale even if other code has set the scale
      // since: a scale of 3 under factor 1.5 rests at 2, and a new factor of 0.5 gives 1.
      Vector3 cur = tr->localScale();
      // Undo the last factor where it can be undone; a zero factor keeps the rest scale.
      for (int a = 0; a < 3; ++a)
        if (std::fabs(c.lastScale[a]) > 1e-6f) c.restScale[a] = cur[a] / c.lastScale[a];
      tr->setLocalScale(Vector3::Scale(c.restScale, factor));
      c.lastScale = factor;
      break;
    }
    case Prop::Position: {
      Vector3 off = track ? Vector3(v[0], v[1], v[2]) : Vector3::zero();
      // Moves made by other code survive: at 5 with an old offset of 1, a new offset of 3 gives 7.
      tr->setLocalPosition(tr->localPosition() - c.lastOffset + off);
      c.lastOffset = off;
      break;
    }
    case Prop::Rotation: {
      Quaternion q = track ? Quaternion::Euler(v[0], v[1], v[2]) : Quaternion::identity();
      // The clip's turn sits on the right, so its inverse must be applied there before the new
      // one. Normalizing keeps rounding errors from building up over the frames.
      tr->setLocalRotation((tr->localRotation() * c.lastRotation.Inverse() * q).Normalized());
      c.lastRotation = q;
      break;
    }
    case Prop::Active:
      // No rest value is kept: in a state without this track the object stays as it was last set.
      if (track) {
        bool on = v[0] > 0.5f;
        if (tr->gameObject()->activeSelf() != on) tr->gameObject()->SetActive(on);
      }
      break;
    case Prop::Color:
    case Prop::Alpha: {
      GameObject* obj = tr->gameObject();
      // The rest colour is taken when the channel first applies, so colours set by other code
      // while it is applied are overwritten, unlike moves or scaling.
      if (!c.applied) {
        c.colorChannel = ColorChannels::Find(obj);
        if (c.colorChannel < 0 || !ColorChannels::Get(c.colorChannel, obj, c.restColor)) return;  // nothing to colour
      }
      Color out = c.restColor;
      if (track && c.prop == Prop::Color) out = {v[0], v[1], v[2], v[3]};
      // Alpha replaces only the opacity and keeps the rest colour's red, green and blue.
      if (track && c.prop == Prop::Alpha) out.a = v[0];
      ColorChannels::Set(c.colorChannel, obj, out);
      c.applied = track != nullptr;
      return;
    }
  }
  // Remembers whether there is something to give back, which is what RestoreAll and the check at
  // the top go by.
  c.applied = track != nullptr;
}

void Animator::RestoreAll() {
  for (auto& c : channels_)
    if (c.applied) ApplyChannel(c, nullptr, 0);
}

}  // namespace tt
