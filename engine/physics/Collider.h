#pragma once
// Colliders: the shapes an object occupies in the board plane. Sizes are in the
// object's local units and follow its world scale; a collider belongs to the nearest
// Rigidbody on its object or an ancestor (compound body), or is static without one.
// A disabled collider, one on an inactive object, or one without a shape takes no
// part in contacts or queries.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

class b2Body;
class b2Fixture;

namespace tt {

class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
// One convex piece in some 2-D frame: a circle or a polygon of up to 8 vertices.
struct Shape {
  enum Kind : uint8_t { Circle, Polygon } kind = Circle;
  bool solidSphere = false;  // a ball: its mass spreads like a sphere's, not a disc's
  Vector2 center;            // circle centre
  float radius = 0;
  int count = 0;
  Vector2 verts[8];
  bool NearlyEquals(const Shape& o) const;
};
}  // namespace physics_detail

class Collider : public Component {
 public:
  // Room for `shapes` shapes (most kinds build one or two), so that entering the
  // world allocates nothing.
  explicit Collider(size_t shapes = 2) {
    fixtures_.reserve(shapes);
    built_.reserve(shapes);
  }
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  // Offset of the shape in the object's local frame.
  Vector3 center() const { return center_; }
  void setCenter(Vector3 c);
  // Negative values use the world's defaults ("physics.defaultFriction", ...).
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);

  // The body this collider moves with as of the last sync; null when static.
  Rigidbody* attachedRigidbody() const { return owner_; }
  // True while the collider has a shape in the physics world.
  bool isInWorld() const { return !fixtures_.empty(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Appends the convex pieces of this collider in its object's local frame, scaled
  // by the object's world scale.
  virtual void BuildShapes(Vector3 worldScale, std::vector<physics_detail::Shape>& out) const = 0;
  void Changed();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  void Unregister();

  bool isTrigger_ = false;
  Vector3 center_{};
  float friction_ = -1;
  float bounciness_ = -1;

  // Physics-world state, kept by PhysicsWorld.
  int slot_ = -1;
  int generation_ = -1;
  Rigidbody* owner_ = nullptr;
  b2Body* staticBody_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  std::vector<physics_detail::Shape> built_;  // in the frame of the body that carries them
  uint64_t chainSignature_ = 0;
  Vector2 staticPos_;
  float staticAngle_ = 0;
  int layer_ = 0;
  bool builtTrigger_ = false;
  bool dirty_ = true;
  bool ownerDirty_ = true;
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r);

 protected:
  void BuildShapes(Vector3 worldScale, std::vector<physics_detail::Shape>& out) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  Vector3 size() const { return size_; }
  void setSize(Vector3 s);

 protected:
  void BuildShapes(Vector3 worldScale, std::vector<physics_detail::Shape>& out) const override;

 private:
  Vector3 size_{1, 1, 1};
};

// A capsule along local x (direction 0), y (1) or z (2). Along z it meets the board
// plane as a circle.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(3) {}  // its straight part and two ends
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int d);

 protected:
  void BuildShapes(Vector3 worldScale, std::vector<physics_detail::Shape>& out) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A convex outline in the object's local xy-plane. The hull of the points is used;
// outlines of more than 8 corners are split into convex pieces.
class MeshCollider : public Collider {
 public:
  const std::vector<Vector2>& points() const { return points_; }
  void setPoints(std::vector<Vector2> pts);

 protected:
  void BuildShapes(Vector3 worldScale, std::vector<physics_detail::Shape>& out) const override;

 private:
  std::vector<Vector2> points_;
};

}  // namespace tt
