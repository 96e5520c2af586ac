// One fixed step of a resting board (80 balls, 30 obstacles, walls and floor):
// our physics layer against the same bodies on a bare b2World, in the same run.
// The obstacles are kinematic bodies, as the game's crates are.
// Counters: bare_us and layer_us per step, ratio = layer / bare.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

using namespace tt;

namespace {
constexpr float kDt = 0.02f;

// One body of the board, described without reference to either engine, so that both worlds are
// built from the same list.
struct Item {
  bool ball;
  Vector2 pos;
  float size;  // radius of a ball, half width of an obstacle
};

std::vector<Item> Layout() {
  // Seeding on each call makes the layout repeatable: it is built once per world, and without this
  // the two worlds would hold balls of different sizes.
  Random::InitState(7);
  std::vector<Item> items;
  for (int i = 0; i < 110; ++i) {
    // The 110 items form ten groups of 11, and the first 8 of each are balls.
    bool ball = i % 11 < 8;  // 80 balls, 30 obstacles
    int col = i % 6, row = i / 6;
    // Columns lie 1.44 apart and rows 1.5, while the largest ball is 1.4 across, so no two bodies
    // overlap at the start. The outermost ball reaches x = 4.3, just inside the walls' inner faces
    // at 4.4.
    items.push_back({ball, {-3.6f + col * 1.44f, -5.5f + row * 1.5f}, ball ? Random::Range(0.35f, 0.7f) : 0.4f});
  }
  return items;
}

// The baseline: the board built straight on Box2D. Friction, restitution and solver iterations
// come from the default PhysicsSettings, so the solver's work is comparable with the layer's.
struct BareWorld {
  b2World world{{0, -20}};
  PhysicsSettings s;
  BareWorld() {
    world.SetAllowSleeping(true);
    // Takes half extents, as SetAsBox does. The body definition keeps its default type, static.
    auto box = [&](float x, float y, float hx, float hy) {
      b2BodyDef d;
      d.position = {x, y};
      b2PolygonShape p;
      p.SetAsBox(hx, hy);
      world.CreateBody(&d)->CreateFixture(&p, 0);
    };
    box(-4.9f, 10, 0.5f, 20);
    box(4.9f, 10, 0.5f, 20);
    box(0, -7, 6, 0.5f);
    for (const Item& it : Layout()) {
      b2BodyDef d;
      d.type = it.ball ? b2_dynamicBody : b2_kinematicBody;
      d.position = {it.pos.x, it.pos.y};
      d.angularDamping = 0.05f;
      b2Body* b = world.CreateBody(&d);
      b2CircleShape c;
      c.m_radius = it.size;
      b2PolygonShape p;
      p.SetAsBox(it.size, it.size);
      b2FixtureDef f;
      // Both shapes are built but just one is used. CreateFixture clones the shape, so these
      // locals may go out of scope afterwards.
      f.shape = it.ball ? static_cast<b2Shape*>(&c) : &p;
      f.density = 1;
      f.friction = s.defaultFriction;
      f.restitution = s.defaultBounciness;
      f.restitutionThreshold = s.bounceThreshold;
      b->CreateFixture(&f);
    }
  }
  void Step() { world.Step(kDt, s.velocityIterations, s.positionIterations); }
};

// The same board through the layer. Sizes here are full extents, twice the half extents of
// BareWorld: {1, 40, 1} matches 0.5 and 20. A change to one board has to be made in the other too,
// or the ratio loses its meaning.
void BuildLayerWorld() {
  auto wall = [](const char* name, Vector3 p, Vector3 size) {
    GameObject* g = GameObject::Create(name);
    g->transform()->setPosition(p);
    g->AddComponent<BoxCollider>()->setSize(size);
  };
  wall("LeftWall", {-4.9f, 10, 0}, {1, 40, 1});
  wall("RightWall", {4.9f, 10, 0}, {1, 40, 1});
  wall("Floor", {0, -7, 0}, {12, 1, 1});
  GameObject* balls = GameObject::Create("Balls");
  int n = 0;
  for (const Item& it : Layout()) {
    GameObject* g = GameObject::Create((it.ball ? "ball" : "obstacle") + std::to_string(n++));
    g->transform()->SetParent(balls->transform());
    g->setLayer(Layers::Entity);
    g->transform()->setPosition({it.pos.x, it.pos.y, 0});
    // The scale carries the size: a ball of radius 0.6 gets scale 1.2, and its collider radius of
    // 0.5 times 1.2 is 0.6 again.
    g->transform()->setLocalScale(Vector3::one() * (2 * it.size));
    g->AddComponent<Rigidbody>()->setIsKinematic(!it.ball);
    if (it.ball)
      g->AddComponent<SphereCollider>()->setRadius(0.5f);
    else
      g->AddComponent<BoxCollider>();
  }
}

// Waking a body also restarts its sleep timer, so calling this before each step keeps the heap
// from dozing off. Kinematic obstacles are left alone.
void KeepAwake(b2World& w) {
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void BM_FixedStep(benchmark::State& state) {
  const bool awake = state.range(0) != 0;
  ProcessState::Reset();
  BareWorld bare;
  BuildLayerWorld();
  PhysicsWorld& layer = PhysicsWorld::Get();
  for (int i = 0; i < 750; ++i) {  // 15 s: settled and asleep
    bare.Step();
    layer.Step(kDt);
    layer.DeliverContacts();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration bareTime{}, layerTime{};
  int64_t steps = 0;
  for (auto _ : state) {
    // Done before the first clock reading, so the cost of waking stays out of both counters.
    if (awake) {
      KeepAwake(bare.world);
      KeepAwake(layer.box2d());
    }
    // Both worlds step within one iteration, so a slow spell of the machine tends to hit both. The
    // layer's share includes handing out contacts. The benchmark's own time covers everything in
    // the loop, so compare the counters instead.
    auto t0 = Clock::now();
    bare.Step();
    auto t1 = Clock::now();
    layer.Step(kDt);
    layer.DeliverContacts();
    auto t2 = Clock::now();
    bareTime += t1 - t0;
    layerTime += t2 - t1;
    ++steps;
  }
  double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / static_cast<double>(steps);
  double layerUs = std::chrono::duration<double, std::micro>(layerTime).count() / static_cast<double>(steps);
  state.counters["bare_us"] = bareUs;
  state.counters["layer_us"] = layerUs;
  state.counters["ratio"] = layerUs / bareUs;
  // Read before the reset below, while the layer's bodies still exist.
  state.counters["bodies"] = layer.bodyCount();
  ProcessState::Reset();
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(1)->ArgName("awake");

}  // namespace
