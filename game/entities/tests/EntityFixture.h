#pragma once
// A private asset root with an item table and a few bodies, the scene roots the
// entities parent to, and a small physics entity to drive.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressMgr.h"
#include "engine/core/Files.h"
#include "engine/physics/Physics.h"
#include "game/entities/EntityBase.h"
#include "testkit/TestKit.h"

namespace game::test {

// A physics entity as balls and obstacles are: InitUnit on arrival.
class ProbeBody : public EntityPhysic {
 public:
  ::PoolType PoolType() const override { return ::PoolType::Unit; }
  void InstantiateSuccess(tt::GameObject* obj) override {
    EntityPhysic::InstantiateSuccess(obj);
    InitUnit();
    ++arrivals;
    arrivalPos = transform()->position();
  }
  int arrivals = 0;
  tt::Vector3 arrivalPos;  // before physics moves it
};

// A chain link that records the order in which it was asked to let go.
class ProbeLink : public EntityPhysic {
 public:
  explicit ProbeLink(std::vector<int>* log = nullptr, int id = 0) : log_(log), id_(id) {}
  void RemoveHingeJoint() override {
    if (log_) log_->push_back(id_);
  }

 private:
  std::vector<int>* log_;
  int id_;
};

class EntityFixture : public tt::test::EngineTest {
 protected:
  static constexpr int32_t kBody = 500;     // sphere + box + rigid body, "Select" marker
  static constexpr int32_t kBoxMesh = 501;  // box + mesh + rigid body
  static constexpr int32_t kPlain = 502;    // no physics at all

  void SetUp() override {
    EngineTest::SetUp();
    root_ = std::filesystem::temp_directory_path() / ("tt_entities_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Prefabs/Test");
    std::filesystem::create_directories(root_ / "DataTables/Tables");
    Write("DataTables/Tables/Items.txt",
          "id|Type|AssetPath|SpritePath\n500|0|Test/Body|\n501|0|Test/BoxMesh|\n502|0|Test/Plain|\n");
    Write("Prefabs/Test/Body.prefab", R"({"name": "Body", "layer": "Entity",
      "components": [{"type": "Rigidbody", "mass": 2}, {"type": "SphereCollider", "radius": 0.5},
                     {"type": "BoxCollider"}, {"type": "UnitBehaviour"}],
      "children": [{"name": "Select", "active": false}]})");
    Write("Prefabs/Test/BoxMesh.prefab", R"({"name": "BoxMesh",
      "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
                     {"type": "MeshCollider", "points": [[-0.5, -0.5], [0.5, -0.5], [0, 0.5]]}]})");
    Write("Prefabs/Test/Plain.prefab", R"({"name": "Plain"})");
    tt::Files::SetAssetRoot(root_.string());

    tt::LinkPhysicsComponents();
    LinkEntityComponents();
    LinkEntityPools();
    PoolMgr::RegisterType(::PoolType::Unit, [] { return std::make_shared<ProbeBody>(); });

    CommonRoot::Balls = tt::GameObject::Create("Balls")->transform();
    pools_ = tt::GameObject::Create("Pools");
    CommonRoot::Pools = pools_->transform();
  }
  void TearDown() override {
    PoolMgr::UnregisterType(::PoolType::Unit);
    EngineTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }

  // Runs frames until the entity's model is ready (at most `limit` frames); returns
  // the frames it took.
  int RunUntilReady(const EntityBase& e, int limit = 10) {
    for (int i = 1; i <= limit; ++i) {
      RunFrames(1);
      if (e.ModelReady) return i;
    }
    return -1;
  }

  std::shared_ptr<ProbeBody> LoadedBody(int32_t id = kBody, tt::Vector3 pos = {0, 0, 0}) {
    auto body = PoolMgr::Get<ProbeBody>(::PoolType::Unit);
    body->SetPosition(pos);
    body->InitModel(id);
    RunUntilReady(*body);
    return body;
  }

  int CountLog(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
  }

  std::filesystem::path root_;
  tt::GameObject* pools_ = nullptr;
};

inline bool Near(tt::Vector3 a, tt::Vector3 b, float eps = 1e-4f) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

}  // namespace game::test
