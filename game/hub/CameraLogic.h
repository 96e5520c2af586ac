#pragma once
// The main camera: a fixed perspective pose for board scenes, and for the town the
// pose of the town scene's own camera, with panning, zooming and shaking.
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"

namespace tt {
class Camera;
}

namespace game {

class CameraLogic : public tt::Singleton<CameraLogic> {
 public:
  static constexpr float MaxSize = 40;
  static constexpr float MinSize = 10;
  static constexpr bool m_Orthographic = false;
  static constexpr float m_FieldOfView = 42;
  static constexpr float kNearClip = 0.3f;
  static constexpr float kPanScale = 0.8509035f;
  static constexpr float kPanLimit = 400;

  tt::Vector3 m_FirstPos{};
  tt::Vector3 m_OldLocalPos{};
  float OldSize = 10;
  tt::Vector3 m_Position{0, 0.5f, -30};
  tt::Vector3 m_Rotation{0, 0, 0};
  tt::Vector3 FirstPos{};
  tt::Quaternion FirstRotation{};
  float FirstOrthSize = 10;

  // The camera distance others read (m_OldLocalPos.z).
  float m_CameraZ() const { return m_OldLocalPos.z; }

  void DefaultCamera();
  void InheritCamera(tt::Camera* oldCamera);
  void ShowBuildCamera();
  void ResetBuildCamera();
  void SetCameraMove(tt::Vector3 _buildPos);
  void CameraMove(tt::Vector2 _offest);
  void ScaleCamera(float _dis);
  void SetOldLocalPos();
  void SetOldSize();
  void Shake(float duration, float strength, int vibrato, float randomness, bool fadeOut);
};

}  // namespace game
