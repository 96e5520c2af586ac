/*
 * Turns what happens in a game into analytics events and passes them to AppUserManager. Two kinds
 * go out: counted events with a key, a label and a number, held back when OldReportOn is false,
 * and property events, encoded to JSON in Send. Starting a game loads the cache and enters a mode;
 * starting a level then sets _report and the level timer, on which later level events rely for
 * their check and their duration. Send and ComposeKey work in member buffers, so one call's text
 * is gone at the next.
 */
#include "services/publisher/ReportManager.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "services/publisher/AppUserManager.h"
#include "services/publisher/CashData.h"
#include "services/publisher/ReportDefine.h"
#include "services/publisher/SdkDefine.h"
#include "services/publisher/TimeModule.h"

namespace TavroSDK {

using namespace NewReport::JsonProperties;
using CashData::CashDataUtility;

namespace {
// The manager in charge, or null. The repeating timers' callbacks look it up here instead of
// holding a pointer, so a tick after its destruction does nothing.
tt::ResettableStatic<ReportManager*> g_instance{nullptr};

const std::string& Game() { return AppSetting::MineGameName.get(); }
const std::string& Mode() { return AppSetting::mineGameModelName.get(); }
bool EndsWith(const std::string& s, std::string_view tail) {
  // The length test comes first because the subtraction is unsigned and would wrap for a shorter
  // s. "abcd" with the tail "cd" compares from position 2.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// An integer's digits, held for a log line.
struct Digits {
  // Formats into its own buffer without allocating. The longest int64_t has 20 characters with its
  // sign, so it fits in 24. The view handed out points into this object and must not outlive it.
  explicit Digits(int64_t v) : size(static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)) {}
  operator std::string_view() const { return {buf, size}; }
  char buf[24];
  size_t size;
};

// Room enough for the longest event and its log line, made before play.
constexpr size_t kEventRoom = 2048;
constexpr size_t kKeyRoom = 128;
}  // namespace

ReportManager* ReportManager::Instance() { return g_instance.get(); }

void ReportManager::Awake() {
  if (ReportManager* other = g_instance.get(); other && other != this) {
    // The process reports through one manager; a second one stays inert.
    Log::Warning("ReportManager: one is already reporting; this one stays idle");
    return;
  }
  g_instance = this;
  // Reserved once, so that the buffers can be refilled during play without growing for text that
  // fits.
  eventKey_.reserve(kKeyRoom);
  composedKey_.reserve(kKeyRoom);
  eventJson_.reserve(kEventRoom);
  logLine_.reserve(kEventRoom);
  uiName_.reserve(kKeyRoom);
  lastUIName_.reserve(kKeyRoom);
  // The events a level sends, made now rather than on their first send in play.
  PrepareEvents<game_start, game_fail, game_complete, game_quit, game_pause, game_continue, game_revive, game_skip,
                game_progress, level_gaming, mode_gaming, gaming, guide_start, guide_step, guide_complete, guide_skip,
                ui_open, ui_close, item_get, item_cost, item_use, item_buy, video_click, video_unable, video_noAds,
                video_show, video_success, video_fail, video_play>();
  dicGameModelLoopTimer.clear();
  CashDataUtility::ReadData();
  IsalreadyAddListener = true;
}

void ReportManager::OnDestroy() {
  // The end of an idle second manager leaves the first one registered.
  if (g_instance.get() == this) g_instance = nullptr;
}

// ---------------------------------------------------------------- sending

void ReportManager::Send(NewReportJsonPropertiesBase& obj, bool onlyOnce) {
  // Assigned and cleared rather than created anew, so the reserved memory is used again.
  // AppendJson adds to its target; without the clear the previous event would stay in front.
  eventKey_.assign(obj.GetEventKey());
  eventJson_.clear();
  AppendJson(obj, eventJson_);
  Say(onlyOnce ? "上报：OnNewEventOnlyOnce:key[" : "上报：OnNewEvent:key[", eventKey_, "]--JsonProperties[", eventJson_,
      "]");
  if (onlyOnce) AppUserManager::OnNewEventOnlyOnce(eventKey_, eventJson_);
  else AppUserManager::OnNewEvent(eventKey_, eventJson_);
}

void ReportManager::ReportEvent(const std::string& key, const std::string& label, int32_t count) {
  if (!OldReportOn()) return;
  Say("上报：ReportEvent:key[", key, "]--label[", label, "]--count[", Digits(count), "]");
  AppUserManager::OnEvent(key, label, count);
}

void ReportManager::OnEvenToOnlyOnce(const std::string& event_id, const std::string& label) {
  if (!OldReportOn()) return;
  Say("上报：OnEvenToOnlyOnce:key[", event_id, "]--label[", label, "]--count[1]");
  AppUserManager::OnEventOnlyOnce(event_id, label, 1);
}

void ReportManager::OnEvenToOnlyOnce(const std::string& event_id, const std::string& label, int32_t n) {
  if (!OldReportOn()) return;
  Say("上报：OnEvenToOnlyOnce:key[", event_id, "]--label[", label, "]--count[", Digits(n), "]");
  AppUserManager::OnEventOnlyOnce(event_id, label, n);
}

void ReportManager::ReportGameTimes(const std::string& key, int32_t ms, const std::string& label) {
  if (!OldReportOn()) return;
  Say("调用代理层ReportGameTimes:key[", key, "]--ms[", Digits(ms), "]--label[", label, "]");
  AppUserManager::OnDuration(key, label, ms);
}

// Returns a reference to composedKey_, which the next call overwrites, so the result has to be
// used before another key is composed. "starttimes_" with a game named "Foo" gives
// "starttimes_Foo"; an empty tail just turns the constant into a std::string.
const std::string& ReportManager::ComposeKey(std::string_view head, std::string_view tail) {
  composedKey_.assign(head);
  composedKey_ += tail;
  return composedKey_;
}

// ---------------------------------------------------------------- the game

void ReportManager::StartMineGame(const std::string& gameName) {
  AppSetting::MineGameName = gameName;
  // The cache is per game: the one read at creation had no name yet.
  CashDataUtility::ReadData();
  NewStartMineGame();
  StartGameModel(kLevelModel);
}

void ReportManager::NewStartMineGame() {
  auto first = GetNewReportJsonData<start_first>();
  auto started = GetNewReportJsonData<start>();
  CashData::CashData& cache = CashDataUtility::SDKCashData();
  // Read before the next line replaces it, or the event would name the current game as the last
  // one.
  started->game_name_last = cache.lastGameName;
  cache.lastGameName = Game();
  if (std::find(cache.GameIsplayed.begin(), cache.GameIsplayed.end(), Game()) == cache.GameIsplayed.end())
    cache.GameIsplayed.push_back(Game());
  // Counted after the current game was added: 1 for the first game, unchanged when a known game is
  // started again.
  first->game_total = static_cast<int32_t>(cache.GameIsplayed.size());
  OnNewEventOnlyOnce(*first);
  OnNewEvent(*started);
  CashDataUtility::SaveData();
}

void ReportManager::ReportMineGameTimes(int32_t times) {
  // The duration report takes milliseconds, the event takes times as it is: 60 gives 60000 here
  // and a _duration of 60.
  ReportGameTimes(ComposeKey(ReportDefine::playtime, {}), times * 1000, Game());
  auto obj = GetNewReportJsonData<gaming>();
  obj->_duration = times;
  OnNewEvent(*obj);
}

// ---------------------------------------------------------------- game modes

void ReportManager::StartGameModel(const std::string& mode) {
  Log::Warning("TavroLog:设置模式为" + mode);
  if (mode.empty()) {
    Log::DebugError("切换模式失败，模式名称为空字符串");
    return;
  }
  if (Mode() == "None") return;
  Log::Debug("离开模式[" + Mode() + "]");
  AppSetting::mineGameModelName = mode;
  OnEvenToOnlyOnce(ComposeKey(ReportDefine::playpeopleGameModel, Game()), mode);
  auto obj = GetNewReportJsonData<mode_start>();
  obj->mode_name = mode;
  OnNewEvent(*obj);
  Log::Debug("开始模式[" + mode + "]");
  if (mode != "None") AddGmaeModeTimer(mode);
}

// Keeps at most one mode timed. While another mode's timer is in the map the new one is refused,
// so StopGameModeTimer has to be called for the old mode before StartGameModel.
void ReportManager::AddGmaeModeTimer(const std::string& mode) {
  if (dicGameModelLoopTimer.contains(mode)) {
    Log::Warning("已存在当前模式[" + mode + "]的计时器");
    return;
  }
  if (!dicGameModelLoopTimer.empty()) {
    Log::DebugError("模式计时器必须唯一，请先停掉之前的模式计时器");
    return;
  }
  TimeModule* timers = TimeModule::Instance();
  // The id is kept because removal needs it. The callback holds its own copy of mode, since the
  // caller's string may be gone when it fires, and finds the manager anew at each tick.
  dicGameModelLoopTimer[mode] =
      timers->AddLoopTimer(SdkDefine::ReportIntervalTimes, true, false, true, [mode](int32_t times) {
        if (ReportManager* r = ReportManager::Instance()) r->ReportGameModelPlayTime(mode, times);
      });
}

void ReportManager::ReportGameModelPlayTime(const std::string& mode, int32_t times) {
  auto obj = GetNewReportJsonData<mode_gaming>();
  obj->mode_name = mode;
  obj->_duration = times;
  OnNewEvent(*obj);
  ReportGameTimes(ComposeKey(ReportDefine::playtimeGameModel, Game()), times * 1000, mode);
}

void ReportManager::StopGameModeTimer(const std::string& mode) {
  auto it = dicGameModelLoopTimer.find(mode);
  if (it == dicGameModelLoopTimer.end()) return;
  // Copied before erase, which invalidates the iterator.
  const int32_t id = it->second;
  dicGameModelLoopTimer.erase(it);
  TimeModule::Instance()->RemoveLoopTimer(id, [this, mode](int32_t times) { ReportGameModelPlayTime(mode, times); });
}

void ReportManager::MineGameExitLogic() {
  IsalreadyAddListener = false;
  // Unlike StopGameModeTimer, this passes no reporting callback when it removes a timer. The ids
  // are known from the map, so the clear comes last.
  if (TimeModule* timers = TimeModule::Instance())
    for (const auto& [mode, id] : dicGameModelLoopTimer) timers->RemoveLoopTimer(id);
  dicGameModelLoopTimer.clear();
}

// ---------------------------------------------------------------- levels

std::string ReportManager::LevelLabel(int32_t eventLevel, bool hasObject, int32_t LevelId) {
  // With eventLevel 7 and LevelId 3 the label is "7" when an event was given and property reports
  // are on, otherwise "3".
  return std::to_string(hasObject && NewReportOn() ? eventLevel : LevelId);
}

// Sends the counted events for a level's start or end: one for the game, one for the mode unless
// it is "None", and two for the level. A null levelTimes leaves out the level pair; when it is
// set, levelFirstTimes must be set too, as ComposeKey cannot take a null string.
void ReportManager::OldLevelEvents(const char* times, const char* timesOfMode, const char* levelTimes,
                                   const char* levelFirstTimes, const std::string& level) {
  if (!OldReportOn()) return;
  ReportEvent(ComposeKey(times, {}), Game(), 0);
  if (Mode() != "None") ReportEvent(ComposeKey(timesOfMode, Game()), Mode(), 0);
  if (levelTimes && EndsWith(Mode(), kLevelModel)) {
    ReportEvent(ComposeKey(levelTimes, Game()), level, 0);
    OnEvenToOnlyOnce(ComposeKey(levelFirstTimes, Game()), level, 0);
  }
}

// Tells whether a level is running. _report is set in NewReportGameStart and cleared by
// LevelTimer::Stop; without a start, the event named by what is refused with an error in the log.
bool ReportManager::RequireReport(const char* what) {
  if (_report) return true;
  Log::DebugError(std::string(what) + "上报不合法，请先开始关卡GameStart上报");
  return false;
}

void ReportManager::RestartLevelTimer() {
  // The old timer goes first, or it would go on ticking with its id lost and report alongside the
  // new one.
  StopGameLoopTimer();
  // The callback captures nothing: it reads the mode and level at each tick, so a mode change
  // shows in the next report.
  levelLoopTimer = TimeModule::Instance()->AddLoopTimer(SdkDefine::ReportIntervalTimes, true, false, true, [](int32_t times) {
    ReportManager* r = ReportManager::Instance();
    if (!r || !r->_report) return;
    auto obj = r->GetNewReportJsonData<level_gaming>();
    obj->mode_name = Mode();
    obj->mode_level = mode_Level;
    obj->_duration = times;
    r->OnNewEvent(*obj);
  });
}

// With a null obj, or with property reports off, the counted events are still attempted, but
// _report and the level timer stay as they were.
void ReportManager::NewReportGameStart(game_start* obj, int32_t LevelId) {
  OldLevelEvents(ReportDefine::starttimes, ReportDefine::starttimesGameModel, ReportDefine::levelstarttimes,
                 ReportDefine::levelFirsstarttimes, LevelLabel(obj ? obj->mode_level : 0, obj, LevelId));
  if (!obj || !NewReportOn()) return;
  obj->mode_name = Mode();
  // The level and the flag are set before the timer starts, because its callback reads both.
  mode_Level = obj->mode_level;
  _report = true;
  RestartLevelTimer();
  OnNewEvent(*obj);
}

template <class T>
void ReportManager::SendLevelEvent(T* obj, const char* what, LevelTimer timer) {
  // A null what skips the check for a running level; NewReportGuideOver and NewReportGameQuit use
  // that.
  if (!obj || !NewReportOn() || (what && !RequireReport(what))) return;
  obj->mode_name = Mode();
  // Read before the switch: Stop resets levelLoopTimer to -1, and GetGameLevelTime would then
  // return 0. An event without a _duration member, such as guide_over, skips this at compile time.
  if constexpr (requires { obj->_duration; }) obj->_duration = GetGameLevelTime();
  switch (timer) {
    case LevelTimer::Keep: break;
    case LevelTimer::Pause: PauseGameLoopTimer(); break;
    case LevelTimer::Play: PlayGameLoopTimer(); break;
    case LevelTimer::Stop:
      _report = false;
      StopGameLoopTimer();
      break;
  }
  OnNewEvent(*obj);
}

// The level keys are null, so a failed level adds to the end counts of the game and the mode but
// not to those of the level; the level argument is therefore unused.
void ReportManager::NewReportGameFail(game_fail* obj, int32_t) {
  OldLevelEvents(ReportDefine::overtimes, ReportDefine::overtimesGameModel, nullptr, nullptr, "");
  SendLevelEvent(obj, "关卡失败[GameFail]", LevelTimer::Stop);
}

void ReportManager::NewReportGameComplete(game_complete* obj, int32_t LevelId) {
  OldLevelEvents(ReportDefine::overtimes, ReportDefine::overtimesGameModel, ReportDefine::levelovertimes,
                 ReportDefine::levelFirstovertimes, LevelLabel(obj ? obj->mode_level : 0, obj, LevelId));
  // The play time goes with a win as with a loss.
  SendLevelEvent(obj, "关卡完成[GameComplete]", LevelTimer::Stop);
}

// Ends a level with a guide_over event, labelled by its guide_levelid. NewReportGuideOver sends
// the same event but neither needs a running level nor stops its timer.
void ReportManager::NewReportGameOver(guide_over* obj, int32_t LevelId) {
  OldLevelEvents(ReportDefine::overtimes, ReportDefine::overtimesGameModel, ReportDefine::levelovertimes,
                 ReportDefine::levelFirstovertimes, LevelLabel(obj ? obj->guide_levelid : 0, obj, LevelId));
  SendLevelEvent(obj, "关卡完成[GameComplete]", LevelTimer::Stop);
}

void ReportManager::NewReportGuideOver(guide_over* obj, int32_t) { SendLevelEvent(obj, nullptr, LevelTimer::Keep); }
void ReportManager::NewReportGameQuit(game_quit* obj) { SendLevelEvent(obj, nullptr, LevelTimer::Stop); }
void ReportManager::NewReportGameProgress(game_progress* obj) {
  SendLevelEvent(obj, "关卡进度[GameProgress]", LevelTimer::Keep);
}
void ReportManager::NewReport_game_foreground(game_foreground* obj) {
  SendLevelEvent(obj, "关卡进度[foreground]", LevelTimer::Keep);
}
void ReportManager::NewReport_game_background(game_background* obj) {
  SendLevelEvent(obj, "关卡进度[background]", LevelTimer::Keep);
}
void ReportManager::NewReportGameFoul(game_foul* obj) { SendLevelEvent(obj, "关卡犯规[GameFoul]", LevelTimer::Keep); }
void ReportManager::NewReportGameRevive(game_revive* obj) { SendLevelEvent(obj, "关卡复活[GameRevive]", LevelTimer::Keep); }
void ReportManager::NewReportGamePause(game_pause* obj) { SendLevelEvent(obj, "关卡暂停[GamePause]", LevelTimer::Pause); }
void ReportManager::NewReportGameContinue(game_continue* obj) {
  SendLevelEvent(obj, "关卡继续[GameContinue]", LevelTimer::Play);
}
void ReportManager::NewReportGameSkip(game_skip* obj) { SendLevelEvent(obj, "关卡跳过[GameSkip]", LevelTimer::Stop); }

void ReportManager::NewReportGameStart(int32_t LevelId) {
  auto obj = GetNewReportJsonData<game_start>();
  // LevelId goes in twice: as the event's level, and as the label for when property reports are
  // off.
  obj->mode_level = LevelId;
  NewReportGameStart(obj.get(), LevelId);
}

namespace {
template <class T>
std::shared_ptr<T> LevelResult(ReportManager& r, int32_t level, int32_t progress, int32_t score) {
  auto obj = r.GetNewReportJsonData<T>();
  obj->mode_level = level;
  obj->mode_level_progress = progress;
  obj->mode_level_score = score;
  return obj;
}
}  // namespace

void ReportManager::NewReportGameFail(int32_t LevelId, int32_t progress, int32_t score) {
  NewReportGameFail(LevelResult<game_fail>(*this, LevelId, progress, score).get(), LevelId);
}

void ReportManager::NewReportGameComplete(int32_t LevelId, int32_t progress, int32_t score) {
  NewReportGameComplete(LevelResult<game_complete>(*this, LevelId, progress, score).get(), LevelId);
}

void ReportManager::NewReportGameQuit() {
  auto obj = GetNewReportJsonData<game_quit>();
  // The caller names no level, so the one kept by NewReportGameStart is used.
  obj->mode_level = mode_Level;
  NewReportGameQuit(obj.get());
}

// ---------------------------------------------------------------- the level loop timer

void ReportManager::StopGameLoopTimer() {
  // -1 means that there is no level timer, and the functions below test for it too; stopping twice
  // is therefore harmless.
  if (levelLoopTimer == -1) return;
  if (TimeModule* timers = TimeModule::Instance()) timers->RemoveLoopTimer(levelLoopTimer);
  levelLoopTimer = -1;
}

void ReportManager::PauseGameLoopTimer() {
  if (levelLoopTimer != -1) TimeModule::Instance()->PauseLoopTimer(levelLoopTimer);
}

void ReportManager::PlayGameLoopTimer() {
  if (levelLoopTimer != -1) TimeModule::Instance()->PlayLoopTimer(levelLoopTimer);
}

int32_t ReportManager::GetGameLevelTime() {
  return levelLoopTimer == -1 ? 0 : TimeModule::Instance()->GetLoopTimerValue(levelLoopTimer);
}

// ---------------------------------------------------------------- views

void ReportManager::NewReportOpenUI(const std::string& UIName, const std::string& UImode, const std::string& LastUIName,
                                    const std::string&) {
  auto obj = GetNewReportJsonData<ui_open>();
  obj->ui_name = UIName;
  // An empty mode or last view leaves the member as GetNewReportJsonData returned it. The fourth
  // parameter is ignored.
  if (!UImode.empty()) obj->mode_name = UImode;
  if (!LastUIName.empty()) obj->ui_name_last = LastUIName;
  OnNewEvent(*obj);
}

void ReportManager::NewReportCloseUI(const std::string& UIName, int32_t, const std::string& UImode) {
  auto obj = GetNewReportJsonData<ui_close>();
  obj->ui_name = UIName;
  if (!UImode.empty()) obj->mode_name = UImode;
  OnNewEvent(*obj);
}

// Remembers the previous view: after "shop" and then "bag", the second event has ui_name "bag" and
// ui_name_last "shop".
void ReportManager::ViewOpened(std::string_view UIName) {
  uiName_.assign(UIName);
  NewReportOpenUI(uiName_, Mode(), lastUIName_, "");
  // Swapped rather than copied, so both strings keep their memory; the older name left in uiName_
  // is overwritten by the next assign.
  lastUIName_.swap(uiName_);
}

// ---------------------------------------------------------------- guides

void ReportManager::NewReportGuideStart(int32_t guide_id, const std::string&, int32_t mode_level) {
  // Start and step raise the same counter, looked up by guide_id.
  CashData::CashData::GetGuideCashData(guide_id, CashDataUtility::SDKCashData().StartguideCount).count += 1;
  auto obj = GetNewReportJsonData<guide_start>();
  obj->mode_level = mode_level;
  obj->guide_levelid = 2;
  obj->mode_name = Mode();
  OnNewEvent(*obj);
  CashDataUtility::SaveData();
}

void ReportManager::NewReportGuideStep(int32_t guide_id, const std::string&, int32_t mode_level) {
  CashData::CashData::GetGuideCashData(guide_id, CashDataUtility::SDKCashData().StartguideCount).count += 1;
  auto obj = GetNewReportJsonData<guide_step>();
  obj->mode_level = mode_level;
  obj->guide_levelid = 2;
  obj->guide_id = guide_id;
  obj->mode_name = Mode();
  OnNewEvent(*obj);
  CashDataUtility::SaveData();
}

void ReportManager::NewReportGuideComplete(int32_t guide_id, const std::string&, int32_t mode_level) {
  // A reference into the cache, so SaveData stores the raised count. Complete and skip share this
  // counter: from 0, a completion sends guide_count 1 and a later skip of the same guide sends 2.
  auto& counter = CashData::CashData::GetGuideCashData(guide_id, CashDataUtility::SDKCashData().CompleteguideCount);
  counter.count += 1;
  auto obj = GetNewReportJsonData<guide_complete>();
  obj->guide_levelid = std::to_string(guide_id);
  obj->guide_count = counter.count;
  obj->mode_level = mode_level;
  obj->mode_name = Mode();
  OnNewEvent(*obj);
  CashDataUtility::SaveData();
}

void ReportManager::NewReportGuideSkip(int32_t guide_id, const std::string& guideModule, int32_t mode_level) {
  auto& counter = CashData::CashData::GetGuideCashData(guide_id, CashDataUtility::SDKCashData().CompleteguideCount);
  counter.count += 1;
  auto obj = GetNewReportJsonData<guide_skip>();
  obj->guide_id = std::to_string(guide_id);
  obj->guide_count = counter.count;
  // Taken from the caller; the other guide reports use Mode() and ignore this parameter.
  obj->mode_name = guideModule;
  obj->mode_level = mode_level;
  OnNewEvent(*obj);
  CashDataUtility::SaveData();
}

// ---------------------------------------------------------------- videos

namespace {
// One body for the video events: video_click does not derive from VideoProperties, but has members
// of the same names, which is all the template needs.
template <class T>
void SendVideo(ReportManager& r, const std::string& video_name) {
  auto obj = r.GetNewReportJsonData<T>();
  obj->video_name = video_name;
  obj->mode_name = Mode();
  r.OnNewEvent(*obj);
}
}  // namespace

void ReportManager::NewReportVideoClick(const std::string& n) { SendVideo<video_click>(*this, n); }
void ReportManager::NewReportVideoUnable(const std::string& n) { SendVideo<video_unable>(*this, n); }
void ReportManager::NewReportVideoNoAds(const std::string& n) { SendVideo<video_noAds>(*this, n); }
void ReportManager::NewReportVideoShow(const std::string& n) { SendVideo<video_show>(*this, n); }
void ReportManager::NewReportVideoSuccess(const std::string& n) { SendVideo<video_success>(*this, n); }
void ReportManager::NewReportVideoFail(const std::string& n) { SendVideo<video_fail>(*this, n); }
void ReportManager::NewReportVideoPlay(const std::string& n) { SendVideo<video_play>(*this, n); }

// ---------------------------------------------------------------- items

namespace {
template <class T>
void SendItem(ReportManager& r, const std::string& name, int32_t mode_level) {
  auto obj = r.GetNewReportJsonData<T>();
  obj->mode_name = Game();
  obj->item_name = name;
  obj->mode_level = mode_level;
  r.OnNewEvent(*obj);
}
}  // namespace

void ReportManager::NewReport_item_get(const std::string& name, int32_t level) { SendItem<item_get>(*this, name, level); }
void ReportManager::NewReport_item_cost(const std::string& name, int32_t level) { SendItem<item_cost>(*this, name, level); }
void ReportManager::NewReport_item_use(const std::string& name, int32_t level) {
  SendItem<item_use>(*this, name, level);
  // A use is also reported as a cost, so a caller that reports the cost of the same use itself
  // would send it twice.
  SendItem<item_cost>(*this, name, level);
}
void ReportManager::NewReport_item_buy(const std::string& name, int32_t level) { SendItem<item_buy>(*this, name, level); }

}  // namespace TavroSDK
