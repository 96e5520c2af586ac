#pragma once
// A limited pivot between this object's Rigidbody and a connected body, or a fixed
// point of the world when no body is connected. In the board plane it is a revolute
// joint whose turn is limited to [lowAngularLimit, highAngularLimit] degrees.
// When either body goes (object destroyed, deactivated, Rigidbody removed) the joint
// goes with it; a joint whose connected body was destroyed stays idle until it is
// given a new one.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

class b2Joint;
class b2Body;

namespace tt {

class PhysicsWorld;
class Rigidbody;

class CharacterJoint : public Component {
 public:
  ~CharacterJoint() override;

  Rigidbody* connectedBody() const { return connected_.get(); }
  void setConnectedBody(Rigidbody* rb);
  // Pivot in this object's local frame.
  Vector3 anchor() const { return anchor_; }
  void setAnchor(Vector3 a);
  // Pivot in the connected body's local frame (world point without one). Worked
  // out from `anchor` when autoConfigureConnectedAnchor is on.
  Vector3 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(Vector3 a);
  bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool on);
  // Kept for templates; the pivot always turns about the board's normal.
  Vector3 axis() const { return axis_; }
  void setAxis(Vector3 a) { axis_ = a; }
  float lowAngularLimit() const { return low_; }
  float highAngularLimit() const { return high_; }
  void setAngularLimits(float lowDegrees, float highDegrees);
  bool enableLimits() const { return limits_; }
  void setEnableLimits(bool on);
  bool enableCollision() const { return collide_; }
  void setEnableCollision(bool on);

  // True while the joint acts in the physics world.
  bool isConnected() const { return joint_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  void Unregister();
  void Changed();

  Ref<Rigidbody> connected_;
  bool hadConnected_ = false;
  Vector3 anchor_{};
  Vector3 connectedAnchor_{};
  bool autoConnectedAnchor_ = true;
  Vector3 axis_{1, 0, 0};
  float low_ = -40;
  float high_ = 40;
  bool limits_ = true;
  bool collide_ = false;

  int slot_ = -1;
  int generation_ = -1;
  b2Joint* joint_ = nullptr;
  b2Body* builtA_ = nullptr;
  b2Body* builtB_ = nullptr;
  bool dirty_ = true;
};

}  // namespace tt
