/*
 * Positions, pans, zooms and shakes the main camera, copying projection settings to the effect
 * camera when a view is set up. Gestures are measured from a stored base, not from the camera's
 * current state: CameraMove starts at m_OldLocalPos and ScaleCamera at OldSize. SetOldLocalPos and
 * SetOldSize store the current state as the next base, so they belong between one gesture and the
 * next. InheritCamera records the starting view that the build camera methods return to. Without a
 * main camera the calls do nothing.
 */
#include "game/hub/CameraLogic.h"

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "engine/scene/Camera.h"
#include "engine/tween/TransformTweens.h"

namespace game {

namespace {
tt::Camera* Main() { return CommonRoot::MainCamera.get(); }
tt::Camera* Effect() { return CommonRoot::Effect3DCamera.get(); }
}  // namespace

void CameraLogic::DefaultCamera() {
  tt::Camera* cam = Main();
  if (!cam) return;
  tt::Transform* t = cam->transform();
  // A running move or shake would otherwise overwrite the position set next.
  tt::Tween::Kill(t);
  t->setLocalPosition(m_Position);
  t->setLocalRotation(tt::Quaternion::Euler(m_Rotation));
  cam->orthographic = m_Orthographic;
  cam->nearClipPlane = kNearClip;
  cam->fieldOfView = m_FieldOfView;
  if (tt::Camera* fx = Effect()) {
    fx->orthographic = m_Orthographic;
    fx->fieldOfView = m_FieldOfView;
  }
  m_OldLocalPos = t->localPosition();
}

void CameraLogic::InheritCamera(tt::Camera* oldCamera) {
  tt::Camera* cam = Main();
  if (!cam || !oldCamera) return;
  tt::Transform* t = cam->transform();
  tt::Tween::Kill(t);
  // The old camera's world pose is written as a local one, so the views agree only while the main
  // camera's parent adds no offset or rotation.
  t->setLocalPosition(oldCamera->transform()->position());
  t->setLocalRotation(oldCamera->transform()->rotation());
  cam->orthographic = oldCamera->orthographic;
  cam->nearClipPlane = oldCamera->nearClipPlane;
  cam->fieldOfView = oldCamera->fieldOfView;
  if (tt::Camera* fx = Effect()) {
    fx->orthographic = oldCamera->orthographic;
    fx->fieldOfView = oldCamera->fieldOfView;
  }
  FirstPos = t->localPosition();
  FirstRotation = t->localRotation();
  // A perspective source leaves OldSize and FirstOrthSize at their earlier values.
  if (oldCamera->orthographic) {
    OldSize = FirstOrthSize = oldCamera->orthographicSize;
    cam->orthographicSize = oldCamera->orthographicSize;
  }
  m_OldLocalPos = m_FirstPos = t->localPosition();
}

void CameraLogic::ShowBuildCamera() {
  tt::Camera* cam = Main();
  if (!cam) return;
  cam->transform()->setLocalPositionAndRotation(FirstPos, FirstRotation);
  // Size 10 is where CameraMove's zoom factor is exactly 1.
  OldSize = 10;
  cam->orthographicSize = 10;
}

void CameraLogic::ResetBuildCamera() {
  tt::Camera* cam = Main();
  if (!cam) return;
  cam->transform()->setLocalPositionAndRotation(FirstPos, FirstRotation);
  OldSize = FirstOrthSize;
  cam->orthographicSize = FirstOrthSize;
}

void CameraLogic::SetCameraMove(tt::Vector3 _buildPos) {
  tt::Camera* cam = Main();
  if (!cam) return;
  tt::Transform* t = cam->transform();
  tt::Tween::Kill(t);
  // m_FirstPos serves as the camera's offset from the spot it looks at. With m_FirstPos (-10, 12,
  // -10), a building at x 4.8, z 2.4 sends the camera to (-5.2, 12, -7.6). The base for panning is
  // updated only when the tween completes.
  tt::Vector3 to{_buildPos.x + m_FirstPos.x, m_FirstPos.y, _buildPos.z + m_FirstPos.z};
  tt::DOLocalMove(t, to, 0.5f).SetEase(tt::Ease::OutCubic).OnComplete([] { CameraLogic::Instance().SetOldLocalPos(); });
}

void CameraLogic::CameraMove(tt::Vector2 _offest) {
  tt::Camera* cam = Main();
  if (!cam) return;
  const float scale = OldSize / 10.0f;
  // Screen axes map to ground diagonals, as suits a view turned 45 degrees: a sideways drag
  // changes x and z equally, an upright one changes them in opposite directions. At OldSize 20 the
  // same drag moves the camera twice as far as at 10.
  tt::Vector3 d{(_offest.x - _offest.y) * kPanScale * scale, 0, (_offest.x + _offest.y) * kPanScale * scale};
  tt::Vector3 p = m_OldLocalPos - d;
  // The limits apply to the camera's own local position, not to the ground point in view.
  p.x = std::clamp(p.x, -kPanLimit, kPanLimit);
  p.z = std::clamp(p.z, -kPanLimit, kPanLimit);
  cam->transform()->setLocalPosition(p);
}

void CameraLogic::ScaleCamera(float _dis) {
  // _dis is the total change since the last SetOldSize, so repeating a value doesn't add up. From
  // OldSize 10, 0.5 asks for 15 and -0.5 for 5, before the clamp.
  if (tt::Camera* cam = Main()) cam->orthographicSize = std::clamp(OldSize + _dis * 10.0f, MinSize, MaxSize);
}

void CameraLogic::SetOldLocalPos() {
  if (tt::Camera* cam = Main()) m_OldLocalPos = cam->transform()->localPosition();
}

void CameraLogic::SetOldSize() {
  if (tt::Camera* cam = Main()) OldSize = cam->orthographicSize;
}

void CameraLogic::Shake(float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  tt::Camera* cam = Main();
  if (!cam) return;
  tt::Transform* t = cam->transform();
  tt::Tween::Kill(t);
  // A shake cut short leaves the camera displaced; starting from the stored position keeps
  // repeated shakes from drifting. A SetCameraMove still under way is ended too, and its target
  // isn't reached.
  t->setLocalPosition(m_OldLocalPos);
  tt::DOShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
}

}  // namespace game
