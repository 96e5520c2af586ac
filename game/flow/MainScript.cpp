/*
 * Boots the game in two stages. Awake attaches the framework components and starts the ad SDK and
 * the debug switch; Start then records the scene's cameras and canvas in CommonRoot, creates the
 * remaining roots and launches the state machine last. AddScripts has to run before AddRoot and
 * before a debug text is applied, since both reach the main object through the CommonRoot::MainObj
 * it stores.
 */
#include "game/flow/MainScript.h"

#include "Frame/app/AppConstant.h"
#include "Frame/app/AppSet.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/app/DontDestoryOnLoadScript.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/app/RootTools.h"
#include "Frame/store/SaveAll.h"
#include "Frame/time/TimeMgr.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "game/flow/RemoteDebugSwitch.h"
#include "game/hub/GameState.h"
#include "game/views/ADSMgr.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/TavroSDKManager.h"
#include "services/server/NetSend.h"

namespace game {

namespace {
tt::ResettableStatic<MainScript*> g_instance{nullptr};
}

MainScript* MainScript::Instance() { return g_instance.get(); }

void MainScript::Awake() {
  g_instance = this;
  tt::Logger::SetEnabled(true);
  GameReady::Awake();
  InitSDK();
  RemoteDebugSwitch::Start();
}

void MainScript::Start() { GameReady::Start(); }

// The state machine counts in milliseconds, so a step of 0.02 s is passed on as 20.
void MainScript::FixedUpdate() { GameState::OnFixedUpdate(tt::Time::deltaTime() * 1000.0f); }

void MainScript::OnApplicationPause(bool value) {
  GameState::OnApplicationPause(value);
  // Saves on entering the pause only; resuming writes nothing.
  if (value) SaveAll::OnPause();
}

void MainScript::OnApplicationQuit() {
  Log::Warning("Quit");
  GameState::OnApplicationQuit();
}

void MainScript::OnDestroy() {
  // Clears the pointer only while it still names this object, so that destroying an older instance
  // leaves a newer one registered.
  if (g_instance.get() == this) g_instance = nullptr;
}

void MainScript::InitSDK() { ADSMgr::Instance().InitSDK(); }

void GameReady::Awake() {
  AppSet::AppConstSet();
  AddScripts();
  AppLayers::InitLayers();
}

void GameReady::AddScripts() {
  tt::GameObject* main = tt::GameObject::Find("MainScript");
  CommonRoot::MainObj = main;
  if (!main) {
    Log::DebugError("MainScript object not found");
    return;
  }
  main->AddComponent<DontDestoryOnLoadScript>();
  main->AddComponent<IEnumeratorMgr>();
  main->AddComponent<Utils::Time::TimeMgr>();
  main->AddComponent<NetSend>();
  main->AddComponent<TavroSDK::ReportManager>();
  main->AddComponent<HeartBeat>();
}

void GameReady::Start() {
  AddRoot();
  TavroSDK::TavroSDKManager::InitSDK();
  ADSMgr::Instance().InitADS();
  InitScript();
}

void GameReady::AddRoot() {
  tt::GameObject* main = CommonRoot::MainObj.get();
  if (!main) return;
  tt::Transform* t = main->transform();
  CommonRoot::MainScript = t;
  // A path absent from the scene gives null here and in the lookup below, so users of these
  // CommonRoot fields must allow for it.
  auto camera = [&](const char* path) -> tt::Camera* {
    tt::Transform* c = t->Find(path);
    return c ? c->gameObject()->GetComponent<tt::Camera>() : nullptr;
  };
  auto object = [&](const char* path) -> tt::GameObject* {
    tt::Transform* c = t->Find(path);
    return c ? c->gameObject() : nullptr;
  };
  CommonRoot::MainCamera = camera("Main Camera");
  CommonRoot::Effect3DCamera = camera("Main Camera/Effect3DCamera");
  CommonRoot::AudioSource = object("Audio Source");
  CommonRoot::VideoPlayer = object("Video Player");
  CommonRoot::UICamera = camera("UI Camera");
  CommonRoot::CanvasRoot = t->Find("UI Camera/Canvas");
  // The cast gives null when the canvas is absent or has a plain Transform; the canvas size in
  // AppConstant then keeps its earlier values.
  CommonRoot::CanvasRectTran = dynamic_cast<tt::RectTransform*>(t->Find("UI Camera/Canvas"));
  CommonRoot::DirectionalLight = object("Directional Light");
  if (tt::RectTransform* canvas = CommonRoot::CanvasRectTran.get()) {
    AppConstant::CanvasWidth = canvas->rect().width;
    AppConstant::CanvasHeight = canvas->rect().height;
  }

  // The order of these three calls matters: BootTest expects the roots as adjacent siblings, first
  // to triple.
  CommonRoot::FirstUIRoot = RootTools::CreatCanvasChildRoot("FirstUIRoot");
  CommonRoot::SecondUIRoot = RootTools::CreatCanvasChildRoot("SecondUIRoot");
  CommonRoot::TripleUIRoot = RootTools::CreatCanvasChildRoot("TripleUIRoot");

  RootTools::CreatePoolsRoot();
  RootTools::CreateBallsRoot();
  RootTools::CreateObstaclesRoot();
  RootTools::Create3DEffectRoot();
  RootTools::CreateEnergyRoot();
  RootTools::CreateBallNumberRoot();
  RootTools::CreateBallTrailRoot();
  RootTools::CreatePropRoot();
  RootTools::CreateBuildRoot();
}

// Called after AddRoot, so that the first state finds its cameras and roots in place.
void GameReady::InitScript() { GameState::LanuchGameState(); }

}  // namespace game
