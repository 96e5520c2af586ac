#pragma once
// Turns what happens in the game into analytics events for the publisher's
// plug-in (through AppUserManager): counted events with a label ("old" style) and
// events with a JSON object of properties ("new" style); `useReportType` picks one
// or both. Level and game-mode play time come from 30 s loop timers of the
// TimeModule. The process keeps one ReportManager: boot attaches it to the main
// object, the bridge's InitSDK reuses it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "services/publisher/AppSetting.h"
#include "services/publisher/NewReportJsonProperties.h"

namespace TavroSDK {

enum class UseReportType : int32_t { OldReport = 0, NewReport = 1, ALL = 2 };

class ReportManager : public tt::Component {
 public:
  static constexpr int32_t InvalidValue = -9999;
  // The game mode of levels: its start and end events carry the level.
  static constexpr const char* kLevelModel = "LevelModel";

  static ReportManager* Instance();
  static inline StaticValue<UseReportType> useReportType{UseReportType::ALL};
  // The level of the running level report.
  static inline StaticValue<int32_t> mode_Level{0};

  static bool OldReportOn() { return useReportType.get() != UseReportType::NewReport; }
  static bool NewReportOn() { return useReportType.get() != UseReportType::OldReport; }

  void Awake() override;
  void OnDestroy() override;

  // A level report is running (from a level start to its end).
  bool EnterLvReport() const { return _report; }
  bool IsalreadyAddListener = false;

  // ---- the game ----
  // The game `gameName` has started: its guide cache is read, the start events
  // are sent and the level mode begins.
  void StartMineGame(const std::string& gameName);
  void NewStartMineGame();
  void ReportMineGameTimes(int32_t times);
  void ReportGamePlayTime(int32_t times) { ReportMineGameTimes(times); }

  // ---- game modes ----
  void StartGameModel(const std::string& mode);
  void AddGmaeModeTimer(const std::string& mode);
  void StopGameModeTimer(const std::string& mode);
  void ReportGameModelPlayTime(const std::string& mode, int32_t times);
  void MineGameExitLogic();

  // ---- levels (the event object filled in here and sent) ----
  using game_start = NewReport::JsonProperties::game_start;
  using game_fail = NewReport::JsonProperties::game_fail;
  using game_complete = NewReport::JsonProperties::game_complete;
  using guide_over = NewReport::JsonProperties::guide_over;
  using game_quit = NewReport::JsonProperties::game_quit;
  void NewReportGameStart(game_start* obj, int32_t LevelId);
  void NewReportGameFail(game_fail* obj, int32_t LevelId);
  void NewReportGameComplete(game_complete* obj, int32_t LevelId);
  void NewReportGameOver(guide_over* obj, int32_t LevelId);
  void NewReportGuideOver(guide_over* obj, int32_t LevelId);
  void NewReportGameQuit(game_quit* obj);
  void NewReportGameProgress(NewReport::JsonProperties::game_progress* obj);
  void NewReport_game_foreground(NewReport::JsonProperties::game_foreground* obj);
  void NewReport_game_background(NewReport::JsonProperties::game_background* obj);
  void NewReportGameFoul(NewReport::JsonProperties::game_foul* obj);
  void NewReportGameRevive(NewReport::JsonProperties::game_revive* obj);
  void NewReportGamePause(NewReport::JsonProperties::game_pause* obj);
  void NewReportGameContinue(NewReport::JsonProperties::game_continue* obj);
  void NewReportGameSkip(NewReport::JsonProperties::game_skip* obj);
  // The same from the level's figures (the game's own moments).
  void NewReportGameStart(int32_t LevelId);
  void NewReportGameFail(int32_t LevelId, int32_t progress, int32_t score);
  void NewReportGameComplete(int32_t LevelId, int32_t progress, int32_t score);
  // The running level left unfinished.
  void NewReportGameQuit();

  // ---- the level loop timer ----
  void StopGameLoopTimer();
  void PauseGameLoopTimer();
  void PlayGameLoopTimer();
  // Whole seconds played of the running level; 0 when none runs.
  int32_t GetGameLevelTime();

  // ---- views ----
  void NewReportOpenUI(const std::string& UIName, const std::string& UImode, const std::string& LastUIName,
                       const std::string& LastUIMode);
  void NewReportCloseUI(const std::string& UIName, int32_t duration, const std::string& UImode);
  // A view has opened: reported with the one opened before it.
  void ViewOpened(std::string_view UIName);

  // ---- guides (counters kept in the guide cache) ----
  void NewReportGuideStart(int32_t guide_id, const std::string& guideModule, int32_t mode_level);
  void NewReportGuideStep(int32_t guide_id, const std::string& guideModule, int32_t mode_level);
  void NewReportGuideComplete(int32_t guide_id, const std::string& guideModule, int32_t mode_level);
  void NewReportGuideSkip(int32_t guide_id, const std::string& guideModule, int32_t mode_level);

  // ---- videos ----
  void NewReportVideoClick(const std::string& video_name);
  void NewReportVideoUnable(const std::string& video_name);
  void NewReportVideoNoAds(const std::string& video_name);
  void NewReportVideoShow(const std::string& video_name);
  void NewReportVideoSuccess(const std::string& video_name);
  void NewReportVideoFail(const std::string& video_name);
  void NewReportVideoPlay(const std::string& video_name);

  // ---- items (the level they were got, spent, used or bought in) ----
  void NewReport_item_get(const std::string& name, int32_t mode_level);
  void NewReport_item_cost(const std::string& name, int32_t mode_level);
  void NewReport_item_use(const std::string& name, int32_t mode_level);
  void NewReport_item_buy(const std::string& name, int32_t mode_level);

  // ---- old style ----
  void ReportEvent(const std::string& key, const std::string& label, int32_t count);
  void OnEvenToOnlyOnce(const std::string& event_id, const std::string& label);
  void OnEvenToOnlyOnce(const std::string& event_id, const std::string& label, int32_t n);
  void ReportGameTimes(const std::string& key, int32_t ms, const std::string& label);

  // ---- new style ----
  // The cached event object of T (a fresh uncached one when `IsNew`), its
  // game_name set, its other properties cleared when `ClearProperties`.
  template <class T>
  std::shared_ptr<T> GetNewReportJsonData(bool ClearProperties = true, bool IsNew = false);
  template <class T>
  void OnNewEvent(T& obj) {
    if (NewReportOn()) Send(obj, false);
  }
  template <class T>
  void OnNewEventOnlyOnce(T& obj) {
    if (NewReportOn()) Send(obj, true);
  }
  template <class T>
  void NewReportCustomize(T& obj) {
    OnNewEvent(obj);
  }
  // Sends the object unchanged; tools, develop, element and activity events go
  // even while property-style reporting is off.
  template <class T>
  void NewReportPassThrough(T& obj) {
    if (T::kAlwaysSent) Send(obj, false);
    else OnNewEvent(obj);
  }

 private:
  void Send(NewReport::JsonProperties::NewReportJsonPropertiesBase& obj, bool onlyOnce);
  // The level label of the old-style level events.
  static std::string LevelLabel(int32_t eventLevel, bool hasObject, int32_t LevelId);
  void OldLevelEvents(const char* times, const char* timesOfMode, const char* levelTimes, const char* levelFirstTimes,
                      const std::string& level);
  void RestartLevelTimer();
  // The error logged for a level event while no level report runs; true when one runs.
  bool RequireReport(const char* what);
  enum class LevelTimer { Keep, Pause, Play, Stop };
  // Fills the mode (and the level time where the event has one), acts on the level
  // timer (Stop also ends the level report) and sends. `what` names the event in
  // the error logged while no level report runs; null when it needs none.
  template <class T>
  void SendLevelEvent(T* obj, const char* what, LevelTimer timer);

  // The key of a counted event: `head` and the game's name (or another tail).
  // The same buffer each time: use it before composing the next.
  const std::string& ComposeKey(std::string_view head, std::string_view tail);
  // Logs the parts as one line, built in a reused buffer.
  template <class... Events>
  void PrepareEvents() {
    (GetNewReportJsonData<Events>(false), ...);
  }
  template <class... Parts>
  void Say(const Parts&... parts) {
    logLine_.clear();
    (logLine_.append(std::string_view(parts)), ...);
    Log::Debug(logLine_);
  }

  std::map<std::type_index, std::shared_ptr<NewReport::JsonProperties::NewReportJsonPropertiesBase>> dicJsonData;
  int32_t levelLoopTimer = -1;
  bool _report = false;
  std::map<std::string, int32_t> dicGameModelLoopTimer;
  std::string lastUIName_;
  // Reused by every send, so a warm send allocates nothing.
  std::string eventKey_, eventJson_, composedKey_, logLine_, uiName_;
};

template <class T>
std::shared_ptr<T> ReportManager::GetNewReportJsonData(bool ClearProperties, bool IsNew) {
  std::shared_ptr<T> obj;
  if (IsNew) {
    obj = std::make_shared<T>();
  } else {
    auto& slot = dicJsonData[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    obj = std::static_pointer_cast<T>(slot);
  }
  obj->game_name = AppSetting::MineGameName.get();
  if (ClearProperties) obj->ClearProperties();
  return obj;
}

}  // namespace TavroSDK
