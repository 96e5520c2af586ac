/*
 * Checks animators, particle systems and trails by building them from JSON through the component
 * registry, as templates do, and comparing their state after exact amounts of time. Time moves
 * either through whole engine frames, 25 ms each by default, or through direct Tick, Simulate and
 * Sample calls that advance one component alone. The fixture supplies a colour channel and a
 * shared chest template, so the expected values in the animator tests come from the keys in
 * kChest. Two tests also count allocations once the systems are warm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ColorChannels.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "testkit/TestKit.h"

using namespace tt;
using nlohmann::json;

namespace {

// A stand-in for a renderer's colour, bound the way renderers bind theirs.
struct Tint : Component {
  Color color = Color::white();
};

class AnimTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LinkAnimComponents();
    // The getter reports whether the object has a Tint at all. The setter dereferences without
    // asking, so it relies on being used only for objects the getter accepted.
    ColorChannels::Register(
        "TestTint",
        [](GameObject* o, Color& c) {
          auto* t = o->GetComponent<Tint>();
          if (t) c = t->color;
          return t != nullptr;
        },
        [](GameObject* o, const Color& c) { o->GetComponent<Tint>()->color = c; });
  }

  // Builds a component the way a template does. A refused template fails the test with the reason
  // but does not stop it, and the result is null if the component is not a T.
  template <class T>
  T* Make(GameObject* g, const json& props) {
    std::string error;
    Component* c = (*ComponentRegistry::Find(props.at("type").get<std::string>()))(g, props, error);
    EXPECT_TRUE(c) << error;
    return dynamic_cast<T*>(c);
  }

  // Each state exercises another kind of channel: Hit drives scale and colour for 0.2 s, Open
  // reaches children by path, and Dead loops a position every 0.5 s. The order of the transitions
  // matters, because Any to Hit stands before Any to Dead and Idle to Open. Hit leaves only by its
  // exit time, at the end of the clip.
  const json kChest = json::parse(R"({
    "type": "Animator", "default": "Idle",
    "parameters": [{"name": "life", "type": "Int", "value": 2}, {"name": "Play", "type": "Bool"}],
    "states": [
      {"name": "Idle"},
      {"name": "Hit", "clip": [{"prop": "scale", "keys": [[0, 1], [0.1, 1.2], [0.2, 1]]},
                               {"prop": "color", "keys": [[0, [1,1,1,1]], [0.1, [1,0,0,1]], [0.2, [1,1,1,1]]]}]},
      {"name": "Open", "clip": [{"prop": "rotation", "path": "Lid", "keys": [[0, [0,0,0]], [1, [-90,0,0]]]},
                                {"prop": "active", "path": "Lid/Glow", "keys": [[0, 0], [0.5, 1]]}]},
      {"name": "Dead", "loop": true, "length": 0.5, "clip": [{"prop": "position", "keys": [[0, [0,0,0]], [0.25, [0,0.5,0]], [0.5, [0,0,0]]]}]}],
    "transitions": [
      {"from": "Any", "to": "Hit", "trigger": "bomb"},
      {"from": "Hit", "to": "Idle", "exitTime": 1},
      {"from": "Idle", "to": "Open", "trigger": "Open"},
      {"from": "Any", "to": "Dead", "conditions": [{"param": "life", "op": "Equals", "value": 0}]}]})");
};

}  // namespace

TEST_F(AnimTest, TriggerPlaysTheClipAndExitTimeReturnsToIdle) {
  GameObject* g = GameObject::Create("box");
  // A scale other than 1 tells a factor from an absolute value: the 1.2 key must give 2 * 1.2 =
  // 2.4, not 1.2.
  g->transform()->setLocalScale({2, 2, 2});
  g->AddComponent<Tint>();
  auto* a = Make<Animator>(g, kChest);
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  a->SetTrigger("bomb");
  a->Tick(0);  // taken at once; the clip starts at its first key
  EXPECT_EQ(a->GetCurrentStateName(), "Hit");
  EXPECT_FALSE(a->GetBool("bomb"));  // consumed
  a->Tick(0.1f);
  EXPECT_NEAR(g->transform()->localScale().x, 2.4f, 1e-4f);  // a factor on the scale it had
  EXPECT_EQ(g->GetComponent<Tint>()->color, Color(1, 0, 0, 1));
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f);
  // The clip reaches its 0.2 s length here, so exit time 1 is met and the state changes within the
  // same tick. Scale and colour must end where they began.
  a->Tick(0.1f);
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  EXPECT_NEAR(g->transform()->localScale().x, 2.0f, 1e-5f);
  EXPECT_EQ(g->GetComponent<Tint>()->color, Color::white());
}

TEST_F(AnimTest, ClipsLayerOverOtherMotion) {
  GameObject* g = GameObject::Create("box");
  auto* a = Make<Animator>(g, kChest);
  // Zero meets the only condition of Any to Dead, so no trigger is needed.
  a->SetInteger("life", 0);
  a->Tick(0);
  EXPECT_EQ(a->GetCurrentStateName(), "Dead");
  a->Tick(0.25f);
  EXPECT_NEAR(g->transform()->localPosition().y, 0.5f, 1e-5f);
  // The clip holds y at 0.5 now, so only x is foreign motion. The next quarter second takes the
  // clip's share from 0.5 back to 0; x must keep its 3, which an absolute write of the key would
  // lose.
  g->transform()->setLocalPosition({3, 0.5f, 0});  // physics or a tween moves it meanwhile
  a->Tick(0.25f);
  EXPECT_NEAR(g->transform()->localPosition().x, 3.0f, 1e-5f);
  EXPECT_NEAR(g->transform()->localPosition().y, 0.0f, 1e-5f);
  // Total time is 0.625 s, which is 0.125 s into the second loop: halfway to the 0.5 key, so y is
  // 0.25 and the normalised time is 0.625 / 0.5 = 1.25.
  a->Tick(0.125f);  // looping: back on the way up, normalised time past 1
  EXPECT_NEAR(g->transform()->localPosition().y, 0.25f, 1e-5f);
  EXPECT_GT(a->normalizedTime(), 1.0f);
  // Any -> Dead holds every frame, but a condition-only transition does not restart itself.
  EXPECT_EQ(a->GetCurrentStateName(), "Dead");
}

TEST_F(AnimTest, OpenRotatesAndShowsChildrenAndTriggersWaitUntilUsable) {
  GameObject* g = GameObject::Create("chest");
  GameObject* lid = GameObject::Create("Lid");
  lid->transform()->SetParent(g->transform());
  GameObject* glow = GameObject::Create("Glow");
  glow->transform()->SetParent(lid->transform());
  // Glow starts hidden so that the active channel of Open has something to change.
  glow->SetActive(false);
  auto* a = Make<Animator>(g, kChest);
  // Any value but 0 keeps Any to Dead out of the way.
  a->SetInteger("life", 1);
  a->SetTrigger("Open");
  a->SetTrigger("bomb");  // Any -> Hit is checked first
  a->Tick(0);
  EXPECT_EQ(a->GetCurrentStateName(), "Hit");
  EXPECT_TRUE(a->GetBool("Open"));  // stays set until a transition uses it
  RunFor(300);                      // Hit ends, back in Idle, then Open is taken
  EXPECT_EQ(a->GetCurrentStateName(), "Open");
  // Jumps to the end of the clip and expects the pose at once, with no tick between. The lid's -90
  // degrees reads back as 270, and the glow has been on since its key at 0.5 s.
  a->Play("Open", 1.0f);
  EXPECT_NEAR(lid->transform()->localEulerAngles().x, 270.0f, 1e-2f);
  EXPECT_TRUE(glow->activeSelf());
  a->ResetTrigger("Open");
  a->SetTrigger("missing");  // unknown names are ignored
  a->SetInteger("nope", 3);
  a->Play("NoSuchState");
  EXPECT_EQ(a->GetCurrentStateName(), "Open");
  // Unknown parameters and states must be ignored quietly, not just without effect: a warning
  // would fail this too.
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

// Each template breaks one rule: no states, a transition to a state that does not exist, an
// unknown property, a key that is not a number, a transition with nothing to set it off, a text
// for a speed, and a colour name inside a gradient. The factory must return null and fill in the
// error.
TEST_F(AnimTest, BadTemplatesAreRefusedWithAReason) {
  const char* bad[] = {
      R"({"type": "Animator"})",
      R"({"type": "Animator", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "x"}]})",
      R"({"type": "Animator", "states": [{"name": "A", "clip": [{"prop": "wobble", "keys": [[0, 1]]}]}]})",
      R"({"type": "Animator", "states": [{"name": "A", "clip": [{"prop": "position", "keys": [[0, "far"]]}]}]})",
      R"({"type": "Animator", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
      R"({"type": "ParticleSystem", "startSpeed": "fast"})",
      R"({"type": "TrailRenderer", "colorGradient": [[0, "blue"]]})",
  };
  for (const char* text : bad) {
    json props = json::parse(text);
    std::string error;
    GameObject* g = GameObject::Create("g");
    EXPECT_EQ((*ComponentRegistry::Find(props["type"]))(g, props, error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(AnimTest, BurstsAndRatesEmitTheRightCounts) {
  GameObject* g = GameObject::Create("fx");
  // The 10 s lifetime and room for 100 particles mean that none expire or are turned away, so the
  // counts below are pure emission.
  auto* ps = Make<ParticleSystem>(g, json::parse(R"({"type": "ParticleSystem", "duration": 1, "looping": false,
      "startLifetime": 10, "rateOverTime": 20, "maxParticles": 100,
      "bursts": [{"time": 0, "count": 15}, {"time": 0.5, "count": 5, "cycles": 2, "interval": 0.2}]})"));
  RunFrames(1);  // Start plays it, the burst at 0 and 25 ms of rate
  EXPECT_TRUE(ps->isPlaying());
  // One frame of 25 ms at 20 a second earns only half a particle, so just the burst of 15 shows.
  EXPECT_EQ(ps->particleCount(), 15);
  ps->Simulate(0.475f);  // 0.5: the first cycle of the second burst
  // Half a second of rate gives 20 * 0.5 = 10, on top of bursts of 15 and 5.
  EXPECT_EQ(ps->particleCount(), 15 + 10 + 5);
  ps->Simulate(0.5f);  // to the end: the second cycle and the rest of the rate
  // The second cycle falls at 0.5 + 0.2 = 0.7 s. A full second gives 20 from the rate and 15 + 5 +
  // 5 from the bursts, 45 in all.
  EXPECT_EQ(ps->particleCount(), 15 + 20 + 10);
  EXPECT_FALSE(ps->isEmitting());
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 45);  // no more once a non-looping play ends
  EXPECT_TRUE(ps->IsAlive());
  // With emission over and the particles gone nothing is left to wait for, so the system must stop
  // counting as playing.
  ps->Clear();
  ps->Simulate(0.1f);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(AnimTest, ParticlesAgeFallAndStayWithinCapacity) {
  GameObject* g = GameObject::Create("fx");
  g->transform()->setPosition({5, 0, 0});
  auto* ps = Make<ParticleSystem>(g, json::parse(R"({"type": "ParticleSystem", "playOnAwake": false,
      "startLifetime": [0.5, 1], "startSpeed": 0, "gravityModifier": 1, "simulationSpace": "World",
      "maxParticles": 8, "rateOverTime": 0, "shape": {"type": "Point"},
      "colorOverLifetime": [[0, [1,1,1,1]], [1, [1,1,1,0]]]})"));
  ps->Play();
  // Asks for 20 with room for 8: the surplus is dropped and the storage does not grow.
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 8);
  EXPECT_EQ(ps->particles()[0].position, Vector3(5, 0, 0));
  // A quarter second is shorter than the shortest lifetime, so all 8 are still there to be
  // checked. Start speed is 0, so gravity alone moves them down.
  ps->Simulate(0.25f);
  for (const Particle& p : ps->particles()) {
    EXPECT_LT(p.position.y, 0.0f);
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.0f);
    EXPECT_LT(p.color.a, 1.0f);
  }
  // Total age is now 1.25 s, past the longest lifetime of 1 s.
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  // Capacity is fixed: emitting and simulating a warm system allocates nothing.
  tt::test::AllocationCounter counter;
  // Three particles every 0.1 s, each living at least 0.5 s, would exceed 8, so the loop also
  // covers emitting into a full system.
  for (int i = 0; i < 50; ++i) {
    ps->Emit(3);
    ps->Simulate(0.1f);
  }
  EXPECT_EQ(counter.count(), 0);
}

TEST_F(AnimTest, SameSeedSameParticles) {
  // Seeds the shared generator before the system is made, then flattens one position, velocity and
  // colour component of each particle. Burst size, speed and colour are all ranges, so a draw made
  // in another order would show up in the result.
  auto run = [&](uint64_t seed) {
    Random::InitState(seed);
    GameObject* g = GameObject::Create("fx");
    auto* ps = Make<ParticleSystem>(g, json::parse(R"({"type": "ParticleSystem", "startSpeed": [1, 3],
        "startColor": ["#ff0000", "#0000ff"], "bursts": [{"time": 0, "count": [3, 6]}]})"));
    RunFrames(3);
    std::vector<float> out;
    for (const Particle& p : ps->particles()) out.insert(out.end(), {p.position.x, p.velocity.y, p.color.r});
    return out;
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

TEST_F(AnimTest, PlayStopAndHideShowRestart) {
  GameObject* g = GameObject::Create("fx");
  GameObject* child = GameObject::Create("sparks");
  child->transform()->SetParent(g->transform());
  auto* ps = Make<ParticleSystem>(g, json::parse(R"({"type": "ParticleSystem", "rateOverTime": 40, "startLifetime": 5})"));
  auto* sub = Make<ParticleSystem>(child, json::parse(R"({"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 40, "startLifetime": 5})"));
  // Four frames are 0.1 s, which at 40 a second is about 4 particles.
  RunFrames(4);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_EQ(sub->particleCount(), 0);
  // Stops and clears the system together with its children, so it is dead at once although its
  // particles could live 5 s.
  ps->Stop(true, true);
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();  // with children
  RunFrames(4);
  EXPECT_GT(sub->particleCount(), 0);
  // Kept to tell a restart from a resume: one frame after showing, a fresh play has about 1
  // particle, while a resumed one would have more than before.
  int before = ps->particleCount();
  g->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  g->SetActive(true);  // shown again: a play-on-awake system starts over
  RunFrames(1);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_LT(ps->particleCount(), before);
}

TEST_F(AnimTest, TrailPointsAgeOutAndFollowTheTransform) {
  GameObject* g = GameObject::Create("ball");
  auto* trail = Make<TrailRenderer>(g, json::parse(R"({"type": "TrailRenderer", "time": 0.11, "startWidth": 0.5,
      "endWidth": 0.2, "minVertexDistance": 0.1, "maxPoints": 16})"));
  // Each step of 1 unit is well over the minimum distance of 0.1, so each frame leaves one point,
  // and the first has aged three frames, 0.075 s, by the end.
  for (int i = 0; i < 4; ++i) {
    g->transform()->setPosition({static_cast<float>(i), 0, 0});
    RunFrames(1);  // 25 ms each
  }
  ASSERT_EQ(trail->pointCount(), 4);
  EXPECT_EQ(trail->point(0).position, Vector3(3, 0, 0));
  EXPECT_NEAR(trail->point(3).age, 0.075f, 1e-5f);
  // The oldest point is now 0.1 s old, just under its 0.11 s; the frame after takes it to 0.125 s
  // and it goes.
  RunFrames(1);  // standing still: nothing new, the oldest ages
  EXPECT_EQ(trail->pointCount(), 4);
  RunFrames(1);
  EXPECT_EQ(trail->pointCount(), 3);  // the first point outlived its 0.11 s
  EXPECT_NEAR(trail->WidthAt(0.5f), 0.35f, 1e-5f);
  // Switching emission off must not stop ageing. The youngest point is 0.05 s old here and passes
  // 0.11 s within three more frames.
  trail->emitting = false;
  RunFrames(4);
  EXPECT_EQ(trail->pointCount(), 0);
  trail->emitting = true;
  // Forty samples of 1 ms add up to 0.04 s, so no point expires and only the capacity can drop
  // any.
  for (int i = 0; i < 40; ++i) {
    g->transform()->setPosition({static_cast<float>(i), 0, 0});
    trail->Sample(0.001f);
  }
  EXPECT_EQ(trail->pointCount(), 16);  // full: the oldest were overwritten
  // The newest point is at x = 39, so the sixteenth newest is at 39 - 15 = 24.
  EXPECT_EQ(trail->point(15).position.x, 24.0f);
  trail->Clear();
  EXPECT_EQ(trail->pointCount(), 0);
}

TEST_F(AnimTest, WarmAnimatorsParticlesTrailsAndTweensAllocateNothingPerFrame) {
  std::vector<Animator*> animators;
  for (int i = 0; i < 20; ++i) {
    GameObject* g = GameObject::Create("e");
    g->AddComponent<Tint>();
    animators.push_back(Make<Animator>(g, kChest));
    Make<ParticleSystem>(g, json::parse(R"({"type": "ParticleSystem", "rateOverTime": 50, "startLifetime": 0.5, "maxParticles": 64})"));
    Make<TrailRenderer>(g, json::parse(R"({"type": "TrailRenderer", "time": 0.2})"));
    // An endless tween keeps the objects moving for the whole test, which also gives the trails
    // new points to record.
    DOMove(g->transform(), {1, 2, 3}, 10).SetLoops(-1, LoopType::Yoyo);
  }
  // The 1.5 s of warm-up outlast the particle lifetime of 0.5 s and the trail time of 0.2 s, so
  // buffers have reached their working size before counting starts.
  RunFrames(60);
  tt::test::AllocationCounter counter;
  for (int f = 0; f < 60; ++f) {
    // Triggers come every 0.25 s and Hit lasts 0.2 s, so the counted frames include entering the
    // state, playing it and returning to Idle.
    if (f % 10 == 0)
      for (auto* a : animators) a->SetTrigger("bomb");
    RunFrames(1);
  }
  EXPECT_EQ(counter.count(), 0);
}
