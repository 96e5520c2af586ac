// The link against loopback servers the tests start, answering from a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/Form.h"
#include "engine/net/ScriptedServer.h"
#include "engine/net/SelfSigned.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "services/server/LogDataTool.h"
#include "services/server/NetSend.h"
#include "services/server/NetUrl.h"
#include "services/server/tests/LinkFixture.h"

namespace {

using tt::ServedReply;

// AnswerAcknowledges looks at state alone; code and error just complete the answer's shape.
ServedReply Ack() { return ServedReply::Json(R"({"code":"0","error":"","state":1})"); }

// Undoes the form escaping NetUrl::Post applies, giving back the record's JSON.
std::string Decoded(const tt::ServedRequest& r) { return tt::FormUnescape(r.body); }

int64_t GuideOf(const std::string& json) { return tt::Json::parse(json)["guideid"].get<int64_t>(); }

// Starts a scripted server as the release base and attaches a NetSend to the root object. Replies
// given to Script are used up first; after that the fallback acknowledges.
class ServerLinkTest : public linktest::LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    server.SetFallback(Ack());
    tt::Settings::Set(NetUrl::kReleaseKey, server.Url("/"));
    // Well below the default of 30 s, so a post that gets no answer ends soon.
    tt::Settings::Set("server.timeoutSeconds", "2");
    Boot();
  }

  // The root object with the sender, as boot attaches it.
  void Boot() { send = tt::GameObject::Create("MainScript")->AddComponent<NetSend>(); }

  // One post of the head, waited for.
  void PostOnce() {
    // Posts directly instead of waiting for the five-second tick. StarPost turns true again on
    // failure as well as success, so callers check the queue or the log for the outcome.
    send->PostUrl();
    ASSERT_TRUE(RunUntil([&] { return send->StarPost(); })) << "the post never ended";
  }

  const std::vector<ReqData>& Queue() { return LogDataTool::GetPosDatas().Datas; }

  tt::ScriptedServer server;
  // Belongs to the game object, not the fixture; Boot replaces it after a process reset.
  NetSend* send = nullptr;
};

TEST_F(ServerLinkTest, EveryKindIsPostedInTheWireFormat) {
  for (const auto& c : linktest::EveryKind()) LogDataTool::LogEvent(c.kind, c.args);
  // Each acknowledgement removes the head, so the next call posts the following kind.
  for (size_t i = 0; i < linktest::EveryKind().size(); ++i) PostOnce();
  EXPECT_TRUE(Queue().empty());

  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), linktest::EveryKind().size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const auto& c = linktest::EveryKind()[i];
    SCOPED_TRACE(CTSEnumName(c.kind));
    EXPECT_EQ(seen[i].method, "POST");
    EXPECT_EQ(seen[i].path, std::string("/") + CTSEnumName(c.kind));
    EXPECT_EQ(seen[i].Header("Content-Type"), "application/x-www-form-urlencoded");
    // Without this header the body is sent straight away instead of waiting for an interim 100
    // Continue.
    EXPECT_FALSE(seen[i].HasHeader("Expect"));
    // The escaped form of {"userid":"17000000000001234", at the very start: the body is the bare
    // JSON, with no form field name before it.
    EXPECT_EQ(seen[i].body.rfind("%7B%22userid%22%3A%2217000000000001234%22%2C", 0), 0u) << seen[i].body;
    EXPECT_EQ(Decoded(seen[i]), c.json);
  }
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(ServerLinkTest, OnlyAnAnswerWithStateOneAcknowledges) {
  const std::string url = server.Url("/Req_Login");
  // Covers the ways an answer can fall short: wrong value, wrong type, missing field, unreadable
  // body, HTTP error and no answer. The HTTP 500 case carries state 1 on purpose, to show that the
  // status is judged before the body. Where the transport words the error, just the URL at its end
  // is checked.
  const struct {
    const char* name;
    ServedReply reply;
    bool removed;
    std::string error;  // the error line, or a part of it
  } cases[] = {
      {"acknowledged", Ack(), true, ""},
      {"state 0", ServedReply::Json(R"({"code":"1","error":"busy","state":0})"), false, "not acknowledged (state 0)：" + url},
      {"state as text", ServedReply::Json(R"({"code":"0","error":"","state":"1"})"), false,
       "not acknowledged (state is not an integer: \"1\")：" + url},
      {"state as a fraction", ServedReply::Json(R"({"state":1.0})"), false, "state is not an integer"},
      {"no state", ServedReply::Json(R"({"code":"0","error":""})"), false, "not acknowledged (answer has no state)：" + url},
      {"not JSON", ServedReply::Text("<html>ok</html>"), false, "answer is not a JSON object: <html>ok</html>)：" + url},
      {"a JSON list", ServedReply::Json("[1]"), false, "answer is not a JSON object"},
      {"empty", ServedReply::Text(""), false, "not acknowledged (empty answer)：" + url},
      {"server error", ServedReply::Json(R"({"state":1})", 500), false, "HTTP 500：" + url},
      {"connection closed", ServedReply::Close(), false, "：" + url},
      {"never answers", ServedReply::Hold(), false, "：" + url},
  };
  // Keeps the case that never answers short.
  tt::Settings::Set("server.timeoutSeconds", "0.3");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An unacknowledged event from the previous case would otherwise still be the head and be
    // posted instead.
    LogDataTool::ClearCacheLogData();
    LogDataTool::LogEvent(CTSEnum::Req_Login);
    log.Clear();
    server.Script({c.reply});
    PostOnce();
    // Failure must leave the event in place and log exactly one error.
    EXPECT_EQ(Queue().size(), c.removed ? 0u : 1u);
    EXPECT_EQ(log.Count(tt::LogLevel::Error), c.removed ? 0 : 1);
    if (!c.removed) {
      EXPECT_TRUE(log.Contains(c.error, tt::LogLevel::Error)) << (log.Lines().empty() ? "" : log.Lines().back().text);
    }
  }
  server.ReleaseHeld();
}

TEST_F(ServerLinkTest, TheQueueLeavesOldestFirstOnePostEveryFiveSeconds) {
  for (int64_t guide : {1, 2, 3}) LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {guide});
  // With the first answer held until just after 12 s, the posts fall at about 5, 17 and 22 s,
  // because the timer restarts from the answer.
  server.Script({Ack().Held()});  // a slow first answer: the timer waits for it
  std::vector<float> postedAt, answeredAt;
  bool wasReady = true;
  size_t mostInFlight = 0;
  ASSERT_TRUE(RunUntil([&] {
    mostInFlight = std::max(mostInFlight, tt::Http::PendingCount());
    // A change from ready to not ready marks a post, the reverse an answer; the time goes to the
    // matching list.
    if (wasReady != send->StarPost()) (wasReady ? postedAt : answeredAt).push_back(tt::Time::time());
    wasReady = send->StarPost();
    if (tt::Time::time() > 12.0f) server.ReleaseHeld();
    return Queue().empty() && send->StarPost();
  }));
  // Sampled on every pass of the loop: at no sample were two posts pending.
  EXPECT_EQ(mostInFlight, 1u);
  ASSERT_EQ(postedAt.size(), 3u);
  ASSERT_EQ(answeredAt.size(), 3u);
  EXPECT_NEAR(postedAt[0], 5.0f, 0.03f);
  EXPECT_GT(answeredAt[0], 12.0f);
  // The gap is measured from the previous answer, not from the previous post.
  for (size_t i = 1; i < postedAt.size(); ++i) EXPECT_NEAR(postedAt[i] - answeredAt[i - 1], 5.0f, 0.03f);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(GuideOf(Decoded(seen[i])), static_cast<int64_t>(i + 1));

  // An empty queue makes no requests.
  RunFor(20000);
  // Twenty seconds would hold about four ticks, yet the count stays at the three events.
  EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(ServerLinkTest, AnUnacknowledgedHeadIsPostedAgainAndLaterEntriesWait) {
  LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {int64_t{1}});
  LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {int64_t{2}});
  const ServedReply busy = ServedReply::Json(R"({"code":"1","error":"busy","state":0})");
  // Two refusals, then an acknowledgement for each event, so event 1 goes out three times before
  // event 2 is tried.
  server.Script({busy, busy, Ack(), Ack()});
  ASSERT_TRUE(RunUntil([&] { return Queue().empty() && send->StarPost(); }, 10, 100));
  std::vector<int64_t> guides;
  for (const auto& r : server.Requests()) guides.push_back(GuideOf(Decoded(r)));
  EXPECT_EQ(guides, (std::vector<int64_t>{1, 1, 1, 2}));
  // One error line for each of the two refusals.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 2);
}

TEST_F(ServerLinkTest, AnAcknowledgementRemovesOnlyTheEntryThatWasPosted) {
  const size_t cap = LogDataTool::kMaxEntries;
  auto guide = [](int64_t g) { LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {g}); };
  const struct {
    const char* name;
    int64_t queued;                   // guide ids 0 … queued-1 before the post
    std::function<void()> duringPost;  // while the server holds its answer
    size_t size;
    int64_t head;
  } cases[] = {
      {"cleared, then a new event", 3, [&] { LogDataTool::ClearCacheLogData(); guide(100); }, 1, 100},
      {"the posted entry dropped from a full queue", static_cast<int64_t>(cap), [&] { guide(100); }, cap, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogDataTool::ClearCacheLogData();
    for (int64_t g = 0; g < c.queued; ++g) guide(g);
    // The server is shared by the cases, so the wait below compares with the count at this point.
    const size_t before = server.RequestCount();
    server.Script({Ack().Held()});
    send->PostUrl();
    // The queue may be changed only once the server has the request; before that the post would
    // not yet be in flight for certain.
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() > before; }));
    c.duringPost();
    server.ReleaseHeld();
    ASSERT_TRUE(RunUntil([&] { return send->StarPost(); }));
    EXPECT_EQ(Queue().size(), c.size);
    EXPECT_EQ(GuideOf(Queue().front().data), c.head);
  }
}

TEST_F(ServerLinkTest, NothingIsLostWhenTheServerOrTheGameRestartsMidPost) {
  // The process id in the name keeps test runs in parallel from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("tt-link-restart-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  for (int64_t g : {1, 2}) LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {g});

  // The server goes down while it holds the first post, and comes back.
  server.Script({ServedReply::Hold()});
  // The server now holds the first post of event 1. The restart breaks that connection, so the
  // post fails and event 1 is sent again.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }, 10, 100));
  ASSERT_TRUE(server.Restart());
  ASSERT_TRUE(RunUntil([&] { return Queue().empty() && send->StarPost(); }, 10, 100));
  EXPECT_TRUE(log.Contains("：" + server.Url("/Req_GuideSatge"), tt::LogLevel::Error));

  // The game dies (no pause, no save) while the server holds a post.
  LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {int64_t{3}});
  server.Script({ServedReply::Hold()});
  // Three requests came before: event 1 twice and event 2 once. The fourth is event 3, left
  // unanswered.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 4; }, 10, 100));
  tt::ProcessState::Reset();
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  tt::Settings::Set(NetUrl::kReleaseKey, server.Url("/"));
  Boot();
  // The one entry is event 3. The removals of 1 and 2 had already been written at the end of their
  // frames, and so had the arrival of 3.
  ASSERT_EQ(Queue().size(), 1u);  // acknowledged entries stay gone
  ASSERT_TRUE(RunUntil([&] { return Queue().empty() && send->StarPost(); }, 10, 100));

  std::vector<int64_t> guides;
  for (const auto& r : server.Requests()) guides.push_back(GuideOf(Decoded(r)));
  // Events 1 and 3 arrive twice because their first posts went unacknowledged: delivery is at
  // least once, so the receiver can see repeats.
  EXPECT_EQ(guides, (std::vector<int64_t>{1, 1, 2, 3, 3}));
  server.ReleaseHeld();
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(ServerLinkTest, OfflineTheQueueGrowsToItsCapAndCatchesUpLater) {
  server.Stop();
  // 2100 events against a cap of 2000, so ids 0 to 99 are dropped and id 100 becomes the head.
  const int64_t total = static_cast<int64_t>(LogDataTool::kMaxEntries) + 100;
  for (int64_t g = 0; g < total; ++g) {
    LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {g});
    if (g % 500 == 0) {
      // Pauses five times, at ids 0, 500, 1000, 1500 and 2000, until the game clock passes 5.5,
      // 11, 16.5, 22 and 27.5 s. That gives the sender a tick in each stretch, hence at least four
      // failed posts.
      ASSERT_TRUE(RunUntil([&] { return tt::Time::time() > 5.5f * static_cast<float>(g / 500 + 1); }, 5, 100));
    }
  }
  EXPECT_GE(log.Count(tt::LogLevel::Error), 4);  // refused posts, and play went on
  // All 100 drops belong to one burst, since no entry is removed while the server is down.
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 1);
  ASSERT_EQ(Queue().size(), LogDataTool::kMaxEntries);
  EXPECT_EQ(GuideOf(Queue().front().data), 100);

  ASSERT_TRUE(server.Restart());
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() >= 2 && send->StarPost(); }, 10, 100));
  const auto seen = server.Requests();
  EXPECT_EQ(GuideOf(Decoded(seen[0])), 100);
  EXPECT_EQ(GuideOf(Decoded(seen[1])), 101);
  // Each request seen was acknowledged and advanced the head by one: after 2 requests it stands at
  // id 102.
  EXPECT_EQ(GuideOf(Queue().front().data), 100 + static_cast<int64_t>(seen.size()));
}

TEST_F(ServerLinkTest, TheDevelopmentSwitchRoutesPostsToTheDevelopmentServer) {
  tt::ScriptedServer development;
  development.SetFallback(Ack());
  tt::Settings::Set(NetUrl::kDebugKey, development.Url("/"));
  // The cases run in order and build on one another: the third switches off what the second
  // switched on.
  const struct {
    const char* name;
    std::function<void()> select;
    tt::ScriptedServer* expected;
  } cases[] = {
      {"release by default", [] {}, &server},
      {"the remote switch", [] { NetUrl::SetDebugModel(true); }, &development},
      {"the remote switch off again", [] { NetUrl::SetDebugModel(false); }, &server},
      {"a deployment setting", [] { tt::ProcessState::Reset(); tt::Settings::Set("server.debugModel", "true"); }, &development},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    // The reset in the last case also clears the registered sender, so a new one is attached
    // before posting.
    if (!NetSend::Instace()) Boot();
    // Both servers keep counting across the cases, so the checks below use differences.
    const size_t release = server.RequestCount(), debug = development.RequestCount();
    LogDataTool::LogEvent(CTSEnum::Req_Login);
    PostOnce();
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(server.RequestCount() - release, c.expected == &server ? 1u : 0u);
    EXPECT_EQ(development.RequestCount() - debug, c.expected == &development ? 1u : 0u);
  }
  EXPECT_EQ(development.Requests().back().path, "/Req_Login");
}

TEST_F(ServerLinkTest, AnHttpsBaseIsVerifiedAgainstTheConfiguredCa) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt-link-tls-" + std::to_string(getpid()));
  tt::TlsFiles tls;
  ASSERT_TRUE(tt::WriteSelfSignedCertificate(dir.string(), tls));
  tt::ScriptedServer secure(&tls);
  secure.SetFallback(Ack());
  tt::Settings::Set(NetUrl::kReleaseKey, secure.Url("/"));
  LogDataTool::LogEvent(CTSEnum::Req_Login);

  PostOnce();  // the system's CAs do not know this server
  // The certificate is refused, so the event stays queued like after any other failed post.
  EXPECT_EQ(Queue().size(), 1u);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 1);
  // NetUrl::Post reads this setting for each request, so the next post uses it with the same
  // sender.
  tt::Settings::Set("server.caFile", tls.certFile);
  PostOnce();
  EXPECT_TRUE(Queue().empty());
  // The refused connection never became a request; just the second post counts.
  EXPECT_EQ(secure.RequestCount(), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(ServerLinkTest, TheHeartbeatGoesEveryThirtySecondsAndNeverTwiceAtOnce) {
  // Longer than the fixture's 2 s, so the held beat is not given up before the server releases it.
  tt::Settings::Set("server.timeoutSeconds", "10");
  auto* beat = tt::GameObject::Find("MainScript")->AddComponent<HeartBeat>();
  server.Script({Ack(), ServedReply::Hold()});
  RunFor(29900, 100);
  // The event queue is empty, so NetSend posts nothing and the count here is that of heartbeats
  // alone.
  EXPECT_EQ(server.RequestCount(), 0u);
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1 && !beat->Posting(); }));
  const auto first = server.Requests()[0];
  EXPECT_EQ(first.path, "/Req_heart");
  EXPECT_EQ(first.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(Decoded(first), R"({"userid":"17000000000001234","ver":"0.1"})");

  // The second is held past the time the third falls due: the third is skipped.
  RunFor(60000 - tt::Time::time() * 1000 + 100, 100);
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2; }));
  // Passes 90 s, when the third beat falls due while the second is still held; Update logs the
  // skip and posts nothing.
  RunFor(30000, 100);
  EXPECT_TRUE(beat->Posting());
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_TRUE(log.Contains("skipped"));

  server.ReleaseHeld();  // closed unanswered
  ASSERT_TRUE(RunUntil([&] { return !beat->Posting(); }));
  EXPECT_TRUE(log.Contains("：" + server.Url("/Req_heart"), tt::LogLevel::Error));
  // The skipped beat is not caught up. The next falls due at about 120 s and is the third request.
  RunFor(30000, 100);
  EXPECT_TRUE(RunUntil([&] { return server.RequestCount() == 3; }));
}

TEST_F(ServerLinkTest, WithoutAnAddressEventsStayQueued) {
  tt::Settings::Set(NetUrl::kReleaseKey, "");
  LogDataTool::LogEvent(CTSEnum::Req_Login);
  RunFor(30000, 100);
  EXPECT_EQ(Queue().size(), 1u);
  // PostUrl sets ready_ again when it sends nothing, so ticks continue and an address set later
  // would be used.
  EXPECT_TRUE(send->StarPost());
  EXPECT_EQ(server.RequestCount(), 0u);
  // The lack of an address is told once as a debug line and does not count as an error.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace
