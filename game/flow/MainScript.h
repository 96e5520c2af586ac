#pragma once
// The one component the engine calls directly: it sits on "MainScript" in the
// start scene, boots the framework and forwards physics steps and the
// application's pause and quit to the game state machine.
#include "engine/scene/Scene.h"

namespace game {

class MainScript : public tt::Component {
 public:
  static MainScript* Instance();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool value) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // Starts the ad mediation SDK.
  static void InitSDK();
};

// Builds the application roots and attaches the framework components at boot.
struct GameReady {
  static void Awake();
  static void Start();
  static void AddScripts();
  static void AddRoot();
  static void InitScript();
};

}  // namespace game
