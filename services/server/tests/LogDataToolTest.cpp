/*
 * Checks the event queue without a server: record texts, the moments at which the queue is
 * written, the cap, loading and clearing. The tests work through LogDataTool's static calls and
 * look at the result in three places: the in-memory queue, the "PostLogData" preference and the
 * captured log. The queue is created by the first access, so a test that needs a stored queue must
 * write the preference before it touches LogDataTool.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "Frame/store/SaveAll.h"
#include "engine/core/Json.h"
#include "engine/prefs/Prefs.h"
#include "services/server/LogDataTool.h"
#include "services/server/tests/LinkFixture.h"

namespace {
using linktest::LinkFixture;
class LogQueueTest : public LinkFixture {};
}  // namespace

TEST_F(LogQueueTest, EveryKindBuildsItsRecordInWireOrder) {
  for (const auto& c : linktest::EveryKind()) {
    SCOPED_TRACE(CTSEnumName(c.kind));
    auto record = GetLogObject::GetLogObejct(c.kind, c.args);
    ASSERT_TRUE(record);
    // Compared as text, not as parsed JSON, so a change in field order fails too.
    EXPECT_EQ(LogDataTool::ToJson(*record), c.json);
  }
}

TEST_F(LogQueueTest, KindsOutsideTheEnumYieldNoRecord) {
  // One value just below the enum, one just above its last member 9, and one far off.
  for (int32_t kind : {-1, 10, 1000}) {
    EXPECT_FALSE(GetLogObject::GetLogObejct(kind, {})) << kind;
    LogDataTool::LogEvent(static_cast<CTSEnum>(kind));
  }
  EXPECT_TRUE(LogDataTool::GetPosDatas().Datas.empty());
}

TEST_F(LogQueueTest, TheQueueIsWrittenAtTheEndOfTheFrameThatChangedItAndOnPause) {
  LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {0});
  LogDataTool::LogEvent(CTSEnum::Req_WarInfo, {2, 0, 0});
  // The constructor found no stored queue and wrote an empty one; the two events so far exist in
  // memory and wait for the frame's end.
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), R"({"Datas":[]})");  // saved empty on first access
  const std::string both =
      R"({"Datas":[{"cmd":"Req_GuideSatge","data":"{\"userid\":\"17000000000001234\",\"guideid\":0,)"
      R"(\"time\":1700000000}"},{"cmd":"Req_WarInfo","data":"{\"userid\":\"17000000000001234\",)"
      R"(\"stageid\":12,\"status\":2,\"stars\":0,\"leftsteps\":0,\"time\":1700000000}"}]})";
  // One frame runs the Late hook, which writes both events in a single text.
  RunFrames(1);
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), both);

  // An acknowledgement is written the same way.
  ASSERT_TRUE(LogDataTool::RemoveHead(LogDataTool::HeadSerial()));
  RunFrames(1);
  const std::string one = R"({"Datas":[{"cmd":"Req_WarInfo","data":"{\"userid\":\"17000000000001234\",)"
                          R"(\"stageid\":12,\"status\":2,\"stars\":0,\"leftsteps\":0,\"time\":1700000000}"}]})";
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), one);

  // With the key gone and no further frame run, the text can come back only through the pause
  // save.
  tt::Prefs::DeleteKey("PostLogData");
  SaveAll::OnPause();
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), one);
}

TEST_F(LogQueueTest, AFullQueueDropsItsOldestWithOneWarningPerBurst) {
  const size_t cap = LogDataTool::kMaxEntries;
  auto guide = [](size_t i) { LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {static_cast<int64_t>(i)}); };
  auto headGuide = [] { return tt::Json::parse(LogDataTool::GetPosDatas().Datas.front().data)["guideid"].get<int64_t>(); };
  // Queues ids 0 to 2004. The last five pushes each drop one entry, ids 0 to 4, which leaves id 5
  // at the head, and only the first drop warns.
  for (size_t i = 0; i < cap + 5; ++i) guide(i);
  EXPECT_EQ(LogDataTool::GetPosDatas().Datas.size(), cap);
  EXPECT_EQ(headGuide(), 5);
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 1);

  // Room again, then full again: a new burst, a new warning.
  ASSERT_TRUE(LogDataTool::RemoveHead(LogDataTool::HeadSerial()));
  // The removal took id 5 and left 1999 entries, so this event fills the queue to exactly 2000 and
  // drops nothing.
  guide(cap + 5);
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 1);
  // The 2001st entry pushes out id 6: a second warning, and id 7 becomes the head.
  guide(cap + 6);
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 2);
  EXPECT_EQ(LogDataTool::GetPosDatas().Datas.size(), cap);
  EXPECT_EQ(headGuide(), 7);
  EXPECT_EQ(LogDataTool::GetPosDatas().Datas.back().cmd, "Req_GuideSatge");
}

TEST_F(LogQueueTest, TheNextLaunchStartsWithTheSavedQueue) {
  const std::string saved = R"({"Datas":[{"cmd":"Req_Login","data":"{\"userid\":\"u\"}"}]})";
  tt::Prefs::SetString("PostLogData", saved);
  // This first access constructs the queue and thereby loads the text stored above.
  auto& queue = LogDataTool::GetPosDatas();
  ASSERT_EQ(queue.Datas.size(), 1u);
  EXPECT_EQ(queue.Datas[0].cmd, "Req_Login");
  // The inner text lacks most login fields and still comes back unchanged: the queue carries data
  // as a string and does not decode it.
  EXPECT_EQ(queue.Datas[0].data, R"({"userid":"u"})");
  EXPECT_TRUE(log.Contains(R"(PostLogData: 1 queued; first: Req_Login {"userid":"u"})", tt::LogLevel::Warning));
  // Saving the loaded queue must reproduce the stored text exactly, escapes included.
  LogDataTool::SavePostData();
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), saved);
}

TEST_F(LogQueueTest, ALongQueueIsLoggedAsItsSizeAndItsHeadOnly) {
  // Weeks offline: thousands of events wait for the sender.
  Req_Datas queue;
  // Exactly the cap, so loading drops nothing. The 300 spaces push each entry past the 120
  // characters the summary shows.
  for (int i = 0; i < 2000; ++i)
    queue.Datas.push_back({"Req_WarInfo", R"({"userid":"u","stageid":)" + std::to_string(i) + "," + std::string(300, ' ') + "}"});
  tt::Prefs::SetString("PostLogData", LogDataTool::ToJson(queue));
  ASSERT_EQ(LogDataTool::GetPosDatas().Datas.size(), 2000u);
  size_t longest = 0;
  for (const auto& l : log.Lines()) longest = std::max(longest, l.text.size());
  // The summary comes to about 450 characters: three entries cut to 120 each, plus their commands
  // and the count.
  EXPECT_LT(longest, 1000u) << "no line carries the whole queue";
  EXPECT_TRUE(log.Contains(R"(PostLogData: 2000 queued; first: Req_WarInfo {"userid":"u","stageid":0,)", tt::LogLevel::Warning));
  // Entries 0, 1 and 2 are shown; the fourth, stageid 3, must be missing.
  EXPECT_TRUE(log.Contains(R"("stageid":2,)"));
  EXPECT_FALSE(log.Contains(R"("stageid":3,)"));
}

TEST_F(LogQueueTest, AnUnreadableQueueStartsEmptyAndKeepsTheText) {
  const struct {
    const char* stored;
    size_t entries;
    int errors;
    // The first two texts cannot be read as a queue and are copied aside. In the last case
    // Req_Login stays and the other two entries go, which accounts for the two errors.
    bool unreadable;  // kept under "PostLogData.bad" for recovery
  } cases[] = {
      {"not json", 0, 1, true},
      {"[1,2]", 0, 1, true},
      {R"({"Datas":7})", 0, 0, false},
      {R"({"Datas":[{"cmd":5},{"cmd":"Req_Login","data":"{}"},{"cmd":"Req_Nope","data":"{}"}]})", 1, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Drops the queue built by the previous case, so that the next access loads again from the
    // preference set below.
    tt::ProcessState::Reset();  // a fresh launch
    tt::Prefs::DeleteAll();
    tt::Prefs::SetString("PostLogData", c.stored);
    log.Clear();
    EXPECT_EQ(LogDataTool::GetPosDatas().Datas.size(), c.entries);
    EXPECT_EQ(log.Count(tt::LogLevel::Error), c.errors);
    EXPECT_EQ(tt::Prefs::GetString("PostLogData.bad"), c.unreadable ? c.stored : "");
    // Whatever was stored, the queue must still accept new events afterwards.
    LogDataTool::LogEvent(CTSEnum::Req_StoreBuy);
    EXPECT_EQ(LogDataTool::GetPosDatas().Datas.back().cmd, "Req_StoreBuy");
  }
}

TEST_F(LogQueueTest, ClearingEmptiesAndSaves) {
  LogDataTool::LogEvent(CTSEnum::Req_Login);
  // Puts an event into the preference first, so the clear has something to overwrite.
  LogDataTool::SavePostData();
  LogDataTool::ClearCacheLogData();
  EXPECT_TRUE(LogDataTool::GetPosDatas().Datas.empty());
  // No frame has run since, so the clear must have saved by itself.
  EXPECT_EQ(tt::Prefs::GetString("PostLogData"), R"({"Datas":[]})");
}
