/*
 * Keeps a list of all cameras, which their constructors and destructors maintain, and converts
 * points between spaces. World points go through camera space and the projection to viewport (0 to
 * 1), then to screen by the screen size. The way back rebuilds the camera-space point from the
 * lens settings instead of inverting the matrix.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"

namespace tt {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> c;
  return c;
}
}  // namespace

Camera::Camera() { Cameras().push_back(this); }
// Erasing keeps the order of the rest, on which main() relies for its choice.
Camera::~Camera() { std::erase(Cameras(), this); }

const std::vector<Camera*>& Camera::All() { return Cameras(); }

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Matrix4 Camera::viewMatrix() const {
  // World to camera: inverse of the camera's pose, ignoring scale.
  Transform* t = transform();
  Matrix4 pose = Matrix4::Translate(t->position()) * Matrix4::Rotate(t->rotation());
  return pose.Inverse();
}

Matrix4 Camera::projectionMatrix() const {
  if (orthographic) return Matrix4::Orthographic(orthographicSize, Screen::aspect, nearClipPlane, farClipPlane);
  return Matrix4::Perspective(fieldOfView, Screen::aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 view = viewMatrix().MultiplyPoint3x4(world);
  Vector3 ndc = projectionMatrix().MultiplyPoint(view);
  // Maps -1..1 to 0..1, so the centre 0 becomes 0.5. z is the camera-space distance, not the
  // projected depth, because ViewportToWorldPoint needs it to go back.
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * Screen::width, v.y * Screen::height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Vector3 view;
  if (orthographic) {
    view = {nx * orthographicSize * Screen::aspect, ny * orthographicSize, vp.z};
  } else {
    // Half the view height at distance 1. With a 60 degree view, aspect 1 and z 10, the right edge
    // (vp.x = 1) lies at 0.577 * 10 = 5.77.
    float ty = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    view = {nx * ty * Screen::aspect * vp.z, ny * ty * vp.z, vp.z};
  }
  Transform* t = transform();
  return t->position() + t->rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  return ViewportToWorldPoint({s.x / Screen::width, s.y / Screen::height, s.z});
}

void Camera::ScreenPointToRay(Vector2 s, Vector3& origin, Vector3& direction) const {
  if (orthographic) {
    // Orthographic rays are parallel, so the origin varies with the point and the direction does
    // not.
    origin = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    direction = transform()->forward();
  } else {
    origin = transform()->position();
    // Any positive distance gives the same direction; at 0 the point would fall on the origin.
    direction = (ScreenToWorldPoint({s.x, s.y, 1.0f}) - origin).Normalized();
  }
}

}  // namespace tt
