/*
 * Builds the empty objects that group the scene and the UI. Both kinds are parented and zeroed by
 * one helper; scene roots hang under CommonRoot::MainScript and are stored in a handle, while
 * canvas roots hang under CommonRoot::CanvasRoot and are only returned. Those two parent handles
 * must be filled first, or the new root stays without a parent and an error is logged.
 */
#include "Frame/app/RootTools.h"

#include "Frame/app/AppConstant.h"
#include "Frame/app/CommonRoot.h"
#include "engine/core/Log.h"

namespace {

// Far outside every camera, so parked instances are never seen.
constexpr tt::Vector3 kPoolsPosition{-5000, -5000, -5000};

void ParentAtZero(tt::Transform* tran, tt::Transform* parent, const std::string& name, const char* parentName) {
  if (parent)
    tran->SetParent(parent, false);
  else
    Log::DebugError("RootTools: " + name + " created without its parent " + parentName);
  // The reset comes after parenting because zero is meant relative to the new parent.
  tran->setLocalPosition(tt::Vector3::zero());
  tran->setLocalRotation(tt::Quaternion::identity());
}

tt::Transform* CreateSceneRoot(StaticRef<tt::Transform>& field, const std::string& name,
                               tt::Vector3 localPosition = tt::Vector3::zero()) {
  tt::Transform* tran = tt::GameObject::Create(name)->transform();
  ParentAtZero(tran, CommonRoot::MainScript, name, "MainScript");
  // ParentAtZero has just zeroed the position, so an offset such as that of Pools must be applied
  // afterwards.
  tran->setLocalPosition(localPosition);
  field = tran;
  return tran;
}

}  // namespace

tt::RectTransform* RootTools::CreatCanvasChildRoot(const std::string& rootName) {
  auto* rect = static_cast<tt::RectTransform*>(tt::GameObject::CreateWith<tt::RectTransform>(rootName)->transform());
  ParentAtZero(rect, CommonRoot::CanvasRoot, rootName, "Canvas");
  // Anchors at (0,0) and (1,1) with a zero size delta make the rectangle match the canvas, 1080 x
  // 1920 under a canvas of that size.
  rect->setAnchors(tt::Vector2::zero(), tt::Vector2::one());
  rect->setSizeDelta(tt::Vector2::zero());
  rect->setLocalPosition(tt::Vector3::zero());
  rect->gameObject()->setLayer(AppLayers::UI);
  return rect;
}

tt::Transform* RootTools::CreatePoolsRoot() { return CreateSceneRoot(CommonRoot::Pools, "Pools", kPoolsPosition); }
tt::Transform* RootTools::CreateBallsRoot() { return CreateSceneRoot(CommonRoot::Balls, "Balls"); }
tt::Transform* RootTools::CreateObstaclesRoot() { return CreateSceneRoot(CommonRoot::Obstacles, "Obstacles"); }
tt::Transform* RootTools::Create3DEffectRoot() { return CreateSceneRoot(CommonRoot::EffectRoot3D, "EffectRoot3D"); }
tt::Transform* RootTools::CreateEnergyRoot() { return CreateSceneRoot(CommonRoot::EnergyRoot, "EnergyRoot"); }
tt::Transform* RootTools::CreateBallNumberRoot() { return CreateSceneRoot(CommonRoot::BallNumber, "BallNumber"); }
tt::Transform* RootTools::CreateBallTrailRoot() {
  return CreateSceneRoot(CommonRoot::BallTrailRender, "BallTrailRender");
}
tt::Transform* RootTools::CreatePropRoot() { return CreateSceneRoot(CommonRoot::PropRoot, "PropRoot"); }
tt::Transform* RootTools::CreateBuildRoot() { return CreateSceneRoot(CommonRoot::BuildRoot, "BuildRoot"); }
