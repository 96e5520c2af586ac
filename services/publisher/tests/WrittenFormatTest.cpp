// What the analytics write (event log lines, the once-only file, the guide cache,
// the event properties) stays the text the library's dumps gave, awkward strings
// included; and a warm event or cache save allocates nothing.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "services/publisher/AppSetting.h"
#include "services/publisher/AppUserManager.h"
#include "services/publisher/CashData.h"
#include "services/publisher/DesktopTavroSDKPlug.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/tests/PublisherFixture.h"

using namespace TavroSDK;
using namespace TavroSDK::NewReport::JsonProperties;
using CashData::CashDataUtility;

namespace {

std::string Dump(const tt::OrderedJson& j) { return j.dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace); }

// ---- the text as it was made through Json values ----

tt::OrderedJson PropertiesAsBefore(const std::string& json) {
  tt::OrderedJson p = tt::OrderedJson::parse(json, nullptr, false);
  if (p.is_discarded()) return {{"properties_text", json}};
  return {{"properties", p}};
}

std::string LineAsBefore(const tt::OrderedJson& written, const std::string& call, const std::string& eventId,
                         const tt::OrderedJson& fields) {
  tt::OrderedJson line;
  line["seq"] = written["seq"];  // the clocks and the count as they were read
  line["utc_ms"] = written["utc_ms"];
  line["game_s"] = written["game_s"];
  line["call"] = call;
  line["event"] = eventId;
  for (auto& [k, v] : fields.items()) line[k] = v;
  return Dump(line);
}

std::string EventAsBefore(NewReportJsonPropertiesBase& obj) {
  struct Typed : NewReportJsonPropertiesBase::PropertyVisitor {
    tt::OrderedJson j = tt::OrderedJson::object();
    void operator()(const char* n, std::string& s) override { j[n] = s; }
    void operator()(const char* n, int32_t& i) override { j[n] = i; }
  } typed;
  obj.VisitAll(typed);
  return Dump(typed.j);
}

tt::OrderedJson GuidesAsBefore(const std::vector<CashData::GuideCashData>& list) {
  tt::OrderedJson a = tt::OrderedJson::array();
  for (const auto& g : list) a.push_back({{"guideId", g.guideId}, {"count", g.count}});
  return a;
}

std::string CacheAsBefore(const CashData::CashData& data) {
  tt::OrderedJson j;
  j["GameIsplayed"] = data.GameIsplayed;
  j["lastGameName"] = data.lastGameName;
  j["StartguideCount"] = GuidesAsBefore(data.StartguideCount);
  j["CompleteguideCount"] = GuidesAsBefore(data.CompleteguideCount);
  return Dump(j);
}

const std::vector<std::string> kAwkward = {
    "plain",       "",      "say \"hi\" \\ /", "ctl\x01\x1f\x7f\n\t\r", "ÉCLAIR 数据 🎈", "bad\xff end",
    "cut\xe2\x82", "\xc3(", "\xed\xa0\x80",
};

using WrittenFormatTest = DesktopPlugTest;

}  // namespace

TEST_F(WrittenFormatTest, EventLogLinesAndTheOnceFileAreTheTextTheyWere) {
  struct Sent {
    std::string call, eventId;
    tt::OrderedJson fields;
  };
  std::vector<Sent> sent;
  std::set<std::string> once;
  for (const std::string& s : kAwkward) {
    item_get item;
    item.game_name = s;
    item.item_name = s + "\"";
    item.mode_level = -7;
    const std::string properties = ToJson(item);
    // Text in the form reports send is copied; any other goes through the parser.
    for (const std::string& json :
         {properties, std::string(R"({ "a" : 1.50, "b":"\u00e9", "a":2 })"), std::string("[1,\"x\"]"),
          std::string(R"({"n":{"deep":[true,null]}})"), "not json " + s}) {
      AppUserManager::OnNewEvent(s, json);
      sent.push_back({"onNewEvent", s, PropertiesAsBefore(json)});
    }
    AppUserManager::OnEvent(s, s, 7);
    sent.push_back({"onEvent", s, {{"label", s}, {"count", 7}}});
    AppUserManager::OnDuration(s, s + "x", 30000);
    sent.push_back({"onDuration", s, {{"label", s + "x"}, {"ms", 30000}}});
    for (int twice = 0; twice < 2; ++twice) {
      AppUserManager::OnEventOnlyOnce(s, s, 1);
      AppUserManager::OnNewEventOnlyOnce(s, properties);
    }
    if (once.insert("onEvent:" + s + "\x1f" + s).second)
      sent.push_back({"onEventOnlyOnce", s, {{"label", s}, {"count", 1}}});
    if (once.insert("onNewEvent:" + s).second)
      sent.push_back({"onNewEventOnlyOnce", s, PropertiesAsBefore(properties)});
  }

  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), sent.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const tt::OrderedJson written = tt::OrderedJson::parse(lines[i], nullptr, false);
    ASSERT_FALSE(written.is_discarded()) << lines[i];
    EXPECT_EQ(lines[i], LineAsBefore(written, sent[i].call, sent[i].eventId, sent[i].fields)) << i;
  }
  EXPECT_EQ(tt::Files::ReadFile(LogDir() + "/" + DesktopTavroSDKPlug::kOnceFile).value_or(""),
            Dump(tt::OrderedJson(once)));

  // The keys read back in a new process are the same set: none is reported again.
  tt::ProcessState::Reset();
  tt::Files::SetDataDir(DataDir());
  // (Keys that were not UTF-8 are kept with U+FFFD in their place, as ever.)
  for (const std::string& s : kAwkward)
    if (Dump(tt::OrderedJson(s)) == tt::OrderedJson(s).dump(-1, ' ', false, tt::OrderedJson::error_handler_t::ignore))
      AppUserManager::OnEventOnlyOnce(s, s, 1);
  EXPECT_EQ(LogLines().size(), sent.size());
}

TEST_F(WrittenFormatTest, EventPropertiesAndTheGuideCacheAreTheTextTheyWere) {
  for (const std::string& s : kAwkward) {
    ui_open ui;
    ui.game_name = s;
    ui.ui_name = s;
    ui.ui_name_last = "\"" + s;
    ui.mode_level = INT32_MIN;
    EXPECT_EQ(ToJson(ui), EventAsBefore(ui));
    guide_complete guide;
    guide.guide_levelid = s;
    guide.guide_count = INT32_MAX;
    EXPECT_EQ(ToJson(guide), EventAsBefore(guide));
  }
  CashData::CashData cache;
  EXPECT_EQ(CashDataUtility::ToJson(cache), CacheAsBefore(cache));
  cache.GameIsplayed = kAwkward;
  cache.lastGameName = kAwkward[3];
  cache.StartguideCount = {{1, 2}, {-3, INT32_MAX}};
  cache.CompleteguideCount = {{7, 0}};
  EXPECT_EQ(CashDataUtility::ToJson(cache), CacheAsBefore(cache));

  // And the file a save writes.
  AppSetting::MineGameName = "G";
  CashDataUtility::SDKCashData() = cache;
  ASSERT_TRUE(CashDataUtility::SaveData());
  EXPECT_EQ(tt::Files::ReadFile(CashDataUtility::Path()).value_or(""), CacheAsBefore(cache));
  EXPECT_FALSE(std::filesystem::exists(CashDataUtility::Path() + ".tmp"));
}

TEST_F(WrittenFormatTest, AWarmEventSendAndCacheSaveAllocateNothing) {
  ReportManager* r = ReportManager::Instance();
  ASSERT_NE(r, nullptr);
  r->StartMineGame("DefaultGame");
  auto level = [&](int32_t n) {
    r->NewReportGameStart(n);
    r->ViewOpened("OneGoal");
    r->NewReportGuideStep(1, "DragGuide", n);
    r->NewReportGuideComplete(1, "DragGuide", n);
    r->NewReport_item_use("hammer", n);
    r->NewReportGameComplete(n, 100, 2048);
  };
  level(1);  // warm: the first level's events and the cache's folder
  const size_t before = LogLines().size();
  // The test's log capture copies every line; the game runs without one.
  tt::Logger::SetSink(nullptr);
  {
    tt::test::AllocationCounter allocs;
    level(2);  // first-time keys too (the level's once-only events)
    CashDataUtility::SaveData();
    EXPECT_EQ(allocs.count(), 0);
  }
  EXPECT_GT(LogLines().size(), before + 8);
  EXPECT_NE(tt::Files::ReadFile(LogDir() + "/" + DesktopTavroSDKPlug::kOnceFile)->find("\\u001f2\""),
            std::string::npos);
}
