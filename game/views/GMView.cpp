/*
 * Lets a developer change the save and try out features from one panel. Some buttons send messages
 * that ProcessEvent dispatches, while others call a static controller function straight from the
 * click. Both ways end by refreshing the info line and the switches, except for closing, which
 * disposes the panel. Changes to level, gold and chest go through SaveUser, which writes the
 * player store and updates the main screen.
 */
#include "game/views/GMView.h"

#include <charconv>

#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/views/FPSView.h"
#include "game/views/LogView.h"
#include "game/views/MainView.h"
#include "game/views/ViewKit.h"
#include "services/publisher/AdsManager.h"
#include "services/server/LogDataTool.h"
#include "services/server/NetUrl.h"

namespace game {

namespace {

constexpr int32_t kBannerBottom = 0;
constexpr const char* kSwitchOn = "Atlas_Common/btn_green";
constexpr const char* kSwitchOff = "Atlas_Common/btn_gray";

// Callers change the store first and then call this. The flag is raised before WriteData, so the
// write does not depend on the setter having marked the change.
void SaveUser() {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.dataChange = true;
  user.WriteData();
  // The main screen's play button shows the level it will start.
  if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl())
    if (MainView* v = main->_View()) views::SetText(v->levelText, views::LevelTitle(user.GetLevel()));
}

}  // namespace

void GMView::InitCommponent() {
  views::LoadViewAtlases();
  m_InputLevel = Find<tt::InputField>("Panel/InputLevel");
  info = Find<tt::Text>("Panel/Info");
  netSwitch = Find<tt::Image>("Panel/NetDebug");
  logSwitch = Find<tt::Image>("Panel/LogSwitch");
  netLabel = Find<tt::Text>("Panel/NetDebug/Label");
  logLabel = Find<tt::Text>("Panel/LogSwitch/Label");
  BindButton("Panel/Close", GMMes::Close, true);
  BindButton("Panel/OpenLog", GMMes::OpenLog);
  // AddLevel does not add a level: its handler jumps to the one typed into m_InputLevel.
  BindButton("Panel/JumpLevel", GMMes::AddLevel);
  // CloseFPS is a toggle in spite of its name, and opens the overlay when it is closed.
  BindButton("Panel/FPS", GMMes::CloseFPS);
  BindButton("Panel/AddGold", GMMes::AddGold);
  BindButton("Panel/ReduceGold", GMMes::ReduceGold);
  BindButton("Panel/ClearData", GMMes::ClearData);
  OnClick("Panel/SubLevel", &GMViewCtrl::SubLevel);
  OnClick("Panel/AddBox", &GMViewCtrl::AddBox);
  OnClick("Panel/Banner", &GMViewCtrl::ShowBanner);
  OnClick("Panel/HideBanner", &GMViewCtrl::HideBanner);
  OnClick("Panel/Screen", &GMViewCtrl::ShowInterstitial);
  OnClick("Panel/Video", &GMViewCtrl::ShowVideo);
  OnClick("Panel/NetDebug", &GMViewCtrl::ToggleNetDebug);
  OnClick("Panel/LogSwitch", &GMViewCtrl::ToggleLog);
}

// Takes a plain function pointer, so only static or free functions fit. The listener holds the
// view weakly and asks IsOpen, so a click on a closed or destroyed view does nothing.
void GMView::OnClick(const std::string& path, void (*act)()) {
  auto* btn = Find<tt::Button>(path);
  if (!btn) return;
  std::weak_ptr<ViewBase> weak = weak_from_this();
  btn->onClick.AddListener([weak, act] {
    auto self = weak.lock();
    if (!self || !self->IsOpen()) return;
    views::ClickSound();
    act();
    // Looked up after the action and not before it, since the action may have changed which
    // controller exists.
    if (auto* ctrl = UIManager<GMViewCtrl>::ViewCtrl()) ctrl->RefreshInfo();
  });
}

std::vector<uint16_t> GMViewCtrl::msgIds() const {
  namespace G = GMMes;
  // Buttons bound through OnClick send no message, so they have no id here.
  return {G::Close, G::OpenLog, G::AddLevel, G::CloseFPS, G::AddGold, G::ReduceGold, G::ClearData};
}

void GMViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  RefreshInfo();
}

void GMViewCtrl::RefreshInfo() {
  GMView* v = _View();
  if (!v) return;
  JUserDataMgr& user = JUserDataMgr::Instance();
  views::SetText(v->info, "版本 " + tt::Settings::GetString("game.version") + "   关卡 " +
                              std::to_string(user.GetLevel()) + "   金币 " + std::to_string(user.GetGoldCount()) +
                              "   宝箱 " + std::to_string(user.GetTreasureCount()));
  auto show = [](tt::Image* img, tt::Text* label, const char* name, bool on) {
    views::SetText(label, std::string(name) + (on ? "：开" : "：关"));
    if (img) img->SetSpriteByName(on ? kSwitchOn : kSwitchOff);
  };
  show(v->netSwitch, v->netLabel, "调试服务器", NetUrl::DebugModel());
  show(v->logSwitch, v->logLabel, "日志", tt::Logger::Enabled());
}

void GMViewCtrl::ProcessEvent(const MessageBody& msg) {
  GMView* v = _View();
  if (!v) return;
  views::ClickSound();
  switch (msg.msgId) {
    // Returns instead of breaking: after the dispose neither v nor the info line may be touched.
    case GMMes::Close: UIManager<GMViewCtrl>::DisposeFrom(); return;
    case GMMes::OpenLog: UIManager<LogViewCtrl>::OpenFrom(); break;
    case GMMes::CloseFPS: FPSView::Toggle(); break;
    // A missing input field yields an empty string, which ParseJumpLevel rejects.
    case GMMes::AddLevel: JumpLevel(v->m_InputLevel ? v->m_InputLevel->text() : std::string()); break;
    case GMMes::AddGold: AddGold(); break;
    case GMMes::ReduceGold: ReduceGold(); break;
    case GMMes::ClearData: ClearData(); break;
    default: break;
  }
  RefreshInfo();
}

std::optional<int32_t> GMViewCtrl::ParseJumpLevel(std::string_view input) {
  int64_t level = 0;
  const char* end = input.data() + input.size();
  auto [stop, ec] = std::from_chars(input.data(), end, level);
  // The whole input must be digits. "12a" stops before the end, " 12" fails because from_chars
  // skips no spaces, a number too large for 64 bits sets ec, and "-3" parses but is below 1.
  if (input.empty() || ec != std::errc() || stop != end || level < 1) {
    // Quotes at most 32 characters, which keeps the log line short for long input.
    Log::Warning("GM: \"" + std::string(input.substr(0, 32)) + "\" is not a level (a whole number from 1)");
    return std::nullopt;
  }
  // The cap is applied in 64 bits, before narrowing: 5000000000 cast directly would become
  // 705032704.
  return static_cast<int32_t>(std::min<int64_t>(level, JUserDataMgr::LevelLimt));
}

void GMViewCtrl::JumpLevel(std::string_view input) {
  const std::optional<int32_t> level = ParseJumpLevel(input);
  if (!level) return;
  JUserDataMgr::Instance().SetLevel(*level);
  SaveUser();
}

void GMViewCtrl::SubLevel() {
  JUserDataMgr::Instance().SubLevel();
  SaveUser();
}

void GMViewCtrl::AddBox() {
  JUserDataMgr::Instance().AddTreasureCount(kBoxStep);
  SaveUser();
}

void GMViewCtrl::AddGold() {
  JUserDataMgr::Instance().AddGoldCount(kGoldStep);
  SaveUser();
}

void GMViewCtrl::ReduceGold() {
  // UseGold can refuse, and then there is nothing to write.
  if (JUserDataMgr::Instance().UseGold(kGoldStep)) SaveUser();
}

// Clears four separate stores and the cached log data; a further store that holds player progress
// has to be added here as well.
void GMViewCtrl::ClearData() {
  JUserDataMgr::Instance().ClearData();
  JBuildDataMgr::Instance().ClearData();
  JPropsDataMgr::Instance().ClearData();
  JLevelDataMgr::Instance().ClearData();
  LogDataTool::ClearCacheLogData();
  Log::Warning("GM: the save is cleared; the next launch starts as a new player");
}

void GMViewCtrl::ShowBanner() { TavroSDK::AdsManager::ShowBanner(kBannerBottom); }

void GMViewCtrl::HideBanner() { TavroSDK::AdsManager::HideBanner(); }

void GMViewCtrl::ShowInterstitial() {
  // The plug-in keeps its interstitial loaded: a show is always possible.
  Log::Debug(" 插屏广告 加载成功 ");
  TavroSDK::AdsManager::ShowInters();
}

void GMViewCtrl::ShowVideo() {
  // A video is shown only once it reports ready; before that the button just leaves a log line.
  if (TavroSDK::AdsManager::IsVideoReady()) {
    Log::Debug(" 激励广告 加载成功 ");
    TavroSDK::AdsManager::ShowVideoAds("GM");
  } else {
    Log::Debug(" 激励广告 还未加载成功 ");
  }
}

void GMViewCtrl::ToggleNetDebug() {
  // Flipped first, so the log line below names the server now in use.
  NetUrl::SetDebugModel(!NetUrl::DebugModel());
  Log::Debug(std::string("GM: server posts go to the ") + (NetUrl::DebugModel() ? "development" : "release") +
             " server");
}

void GMViewCtrl::ToggleLog() {
  const bool on = !tt::Logger::Enabled();
  // Each message is written while logging is on: before switching it off, after switching it on.
  // The other order would lose it.
  if (!on) Log::Debug("GM: logging off");
  tt::Logger::SetEnabled(on);
  if (on) Log::Debug("GM: logging on");
}

}  // namespace game
