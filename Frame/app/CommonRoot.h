#pragma once
// Handles to the start scene's fixed objects and the scene roots, filled once at
// boot. The main object survives every scene load, so these stay valid for the run;
// scene-specific objects never go here.
#include "Frame/app/StaticRef.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"

struct CommonRoot {
  static inline StaticRef<tt::GameObject> MainObj;  // "MainScript", carries the framework components
  static inline StaticRef<tt::Transform> MainScript;  // parent of every scene root below

  static inline StaticRef<tt::Camera> MainCamera;
  static inline StaticRef<tt::Camera> Effect3DCamera;
  static inline StaticRef<tt::Camera> UICamera;

  static inline StaticRef<tt::Transform> CanvasRoot;
  static inline StaticRef<tt::RectTransform> CanvasRectTran;
  // Created in this order so each draws above the previous one.
  static inline StaticRef<tt::Transform> FirstUIRoot;
  static inline StaticRef<tt::Transform> SecondUIRoot;
  static inline StaticRef<tt::Transform> TripleUIRoot;

  // The light and players are kept as their child objects; the audio and video
  // layers look up their own components on them.
  static inline StaticRef<tt::GameObject> DirectionalLight;
  static inline StaticRef<tt::GameObject> AudioSource;
  static inline StaticRef<tt::GameObject> VideoPlayer;

  static inline StaticRef<tt::Transform> Pools;  // parks late-arriving instances out of sight
  static inline StaticRef<tt::Transform> Balls;
  static inline StaticRef<tt::Transform> BallNumber;
  static inline StaticRef<tt::Transform> BallTrailRender;
  static inline StaticRef<tt::Transform> Obstacles;
  static inline StaticRef<tt::Transform> EffectRoot3D;
  static inline StaticRef<tt::Transform> EnergyRoot;
  static inline StaticRef<tt::Transform> PropRoot;
  static inline StaticRef<tt::Transform> BuildRoot;
};
