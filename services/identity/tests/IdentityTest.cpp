// The identity check: the local number rules, the age rule, and whole attempts
// against a loopback https service with a certificate made for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Frame/app/TimestampExt.h"
#include "Frame/messages/MessageCtrl.h"
#include "engine/core/Settings.h"
#include "engine/net/Form.h"
#include "engine/net/ScriptedServer.h"
#include "engine/net/SelfSigned.h"
#include "engine/prefs/Prefs.h"
#include "services/identity/IDCardValidation.h"
#include "services/identity/RealNameVerify.h"
#include "testkit/TestKit.h"

namespace {

// One number, the verdict expected for it, and a reason that appears in the failure message.
struct IdCase {
  const char* number;
  bool valid;
  const char* why;
};

// The last character comes from a weighted sum: the first 17 digits of 11010519491231002X give
// 167, and 167 mod 11 is 2, which stands for X. For 320102198808081237 the sum is 269, the
// remainder 5 and the character 7, so the same number ending in 8 must fail. The 15-digit form has
// a two-digit year and no check character.
TEST(IDCardValidationTest, TheNationalRulesDecide) {
  const IdCase cases[] = {
      {"11010519491231002x", true, "lower-case check character"},
      {"11010519491231002X", true, "upper-case check character"},
      {"440304200002291519", true, "born on a leap day"},
      {"320102198808081237", true, "digit check character"},
      {"320102198808081238", false, "wrong check character"},
      {"11010519491231002Y", false, "a letter other than x"},
      {"100105194912310021", false, "province 10 does not exist"},
      {"440304190002291519", false, "1900 had no 29 February"},
      {"320102198813081237", false, "month 13"},
      {"320102198808001237", false, "day 0"},
      {"020102198808081237", false, "leading zero"},
      {"3201021988080812x7", false, "x before the last place"},
      {"+20102198808081237", false, "a sign"},
      {"32010219880808123", false, "17 characters"},
      {"3201021988080812371", false, "19 characters"},
      {"", false, "empty"},
      {"110105491231002", true, "the older 15-digit form"},
      {"110105491331002", false, "15 digits with month 13"},
  };
  for (const IdCase& c : cases)
    EXPECT_EQ(IDCardValidation::CheckIDCard(c.number), c.valid) << c.number << ": " << c.why;
}

// An empty adult means the birthday cannot be used at all; false is a real date of someone under
// 18. The two lead to different outcomes and must stay apart.
struct AgeCase {
  const char* birthday;
  std::optional<bool> adult;
};

// With today fixed at 2026-06-15, a birth on 2008-06-15 is exactly 18 years back and passes, while
// 2008-06-16 is one day short. A birth today is a valid date of a minor; a birth tomorrow is no
// valid birthday. Months and days may come without a leading zero, as in 2008-5-31.
TEST(RealNameAgeTest, EighteenOnTheDayOfTheCheck) {
  const DateTime today = DateTime::FromParts(2026, 6, 15);
  const AgeCase cases[] = {
      {"2008-06-15", true},         {"2008-06-16", false},        {"2008-5-31", true},
      {"2008-07-01", false},        {"1970-01-01", true},         {"2009-01-01", false},
      {"2026-06-15", false},        {"2026-06-16", std::nullopt}, {"2008-02-30", std::nullopt},
      {"2008-13-01", std::nullopt}, {"2008-06", std::nullopt},    {"2008-06-15-1", std::nullopt},
      {"", std::nullopt},           {"abcd-ef-gh", std::nullopt}, {"-2008-06-15", std::nullopt},
  };
  for (const AgeCase& c : cases) EXPECT_EQ(RealNameVerify::IsAdult(c.birthday, today), c.adult) << c.birthday;
  // A leap-day birthday comes of age on 1 March in a common year.
  EXPECT_EQ(RealNameVerify::IsAdult("2008-02-29", DateTime::FromParts(2026, 2, 28)), false);
  EXPECT_EQ(RealNameVerify::IsAdult("2008-02-29", DateTime::FromParts(2026, 3, 1)), true);
}

// ------------------------------------------------------------ whole attempts

constexpr const char* kName = "张三&=+% 李";
constexpr const char* kNumber = "11010519491231002X";
// TearDown looks for this text in the log, so it must stay unlike anything an ordinary log line
// holds.
constexpr const char* kAppCode = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Builds a service answer in which only isok and the birthday vary. It repeats the name and number
// of the request, so an attempt that logged the body would fail in TearDown. The birthday is
// pasted in as it is and must not hold quotes or backslashes.
std::string Answer(bool isok, const std::string& birthday) {
  return R"({"error_code":0,"reason":"成功","result":{"realname":"张三&=+% 李","idcard":"11010519491231002X","isok":)" +
         std::string(isok ? "true" : "false") +
         R"(,"IdCardInfor":{"province":"北京","city":"北京","district":"朝阳","area":"","sex":"男","birthday":")" +
         birthday + R"("}}})";
}

// Listens on the bus for as long as it lives and keeps what an attempt sent: the texts of the tips
// in order and the number of close messages.
class Outcomes : public IEventLister {
 public:
  Outcomes() { RegistEventListen(this); }
  ~Outcomes() override {
    if (MessageCtrl::Exists()) UnRegistEventListen(this);
  }
  std::vector<uint16_t> msgIds() const override { return {MainMes::ShowTips, MainMes::CloseRealName}; }
  void ProcessEvent(const MessageBody& m) override {
    if (m.msgId == MainMes::ShowTips)
      tips.push_back(tt::BoxString(m.objs, 0));
    else
      ++closed;
  }
  std::vector<std::string> tips;
  int closed = 0;
};

class RealNameTest : public tt::test::EngineTest {
 protected:
  // The certificate must exist before the server is built with it, and the server before its
  // address can go into the settings.
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("tt-realname-" + std::to_string(getpid()));
    std::string why;
    ASSERT_TRUE(tt::WriteSelfSignedCertificate((dir_ / "tls").string(), tls_, &why)) << why;
    server_ = std::make_unique<tt::ScriptedServer>(&tls_);
    tt::Settings::Set(RealNameVerify::kUrlKey, server_->Url("/"));
    tt::Settings::Set(RealNameVerify::kAppCodeKey, kAppCode);
    // A self-signed certificate is its own authority, so naming it here lets the client accept the
    // loopback server.
    tt::Settings::Set("server.caFile", tls_.certFile);
    TimestampExt::SetUtcOffsetOverride(0);
    // Noon at offset 0 pins the date to 2026-06-15, which the rows about turning 18 today and
    // tomorrow rely on.
    const int64_t now = TimestampExt::ToTimestamp(DateTime::FromParts(2026, 6, 15, 12), true);
    TimestampExt::SetClockOverride([now] { return now; });
    outcomes_ = std::make_unique<Outcomes>();
  }
  void TearDown() override {
    // Nothing personal or secret reached the log in the whole test.
    for (const auto& line : log.Lines())
      for (const char* secret : {"张三", "李", "11010519491231002", kAppCode})
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    // The listener leaves the bus before the engine fixture is torn down, and the directory goes
    // last because the server's certificate files lie in it.
    outcomes_.reset();
    server_.reset();
    EngineTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  RealNameVerify& Verify() { return RealNameVerify::Instance(); }
  // One attempt, run until its answer is handled.
  void Attempt() {
    // The flag drops when the answer has been handled, so the outcomes can be read right after. A
    // timeout here ends this helper, not the test that called it.
    Verify().RealNameCertification(kName, kNumber);
    ASSERT_TRUE(RunUntil([&] { return !Verify().bStartHttpRealName; }, 20));
  }

  std::filesystem::path dir_;
  tt::TlsFiles tls_;
  std::unique_ptr<tt::ScriptedServer> server_;
  std::unique_ptr<Outcomes> outcomes_;
};

TEST_F(RealNameTest, TheRequestCarriesTheFormTheCodeAndNothingElse) {
  server_->Script({tt::ServedReply::Json(Answer(true, "1949-12-31"))});
  Attempt();
  ASSERT_EQ(server_->RequestCount(), 1u);
  const tt::ServedRequest r = server_->Requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/idcheck/Post");
  EXPECT_EQ(r.Header("Authorization"), std::string("APPCODE ") + kAppCode);
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
  // Field order, and the awkward characters round-trip.
  const size_t amp = r.body.find('&');
  ASSERT_NE(amp, std::string::npos);
  EXPECT_EQ(r.body.substr(0, amp), std::string("cardNo=") + kNumber);
  EXPECT_EQ(r.body.substr(amp + 1, 9), "realName=");
  // Skips the & and the nine characters of realName=. A + sent unescaped would come back as a
  // space and fail the comparison.
  EXPECT_EQ(tt::FormUnescape(r.body.substr(amp + 10)), kName);

  EXPECT_EQ(outcomes_->closed, 1);
  EXPECT_TRUE(outcomes_->tips.empty());
  EXPECT_TRUE(Verify().GetIsRealName());
  EXPECT_EQ(tt::Prefs::GetInt(RealNameVerify::kPrefIsRealName), 1);
  EXPECT_EQ(Verify().GetRecordCount(), 1);
  EXPECT_TRUE(log.Contains("实名认证通过"));
}

struct AnswerCase {
  const char* what;
  tt::ServedReply reply;
  bool accepted;
  const char* tip;  // nullptr: none
};

TEST_F(RealNameTest, EachAnswerEndsTheAttemptWithItsOutcome) {
  using R = RealNameVerify;
  // Two refusals come with no tip: an answer without IdCardInfor, and an error status, even though
  // its body alone would pass as an adult.
  const AnswerCase cases[] = {
      {"adult", tt::ServedReply::Json(Answer(true, "1990-03-07")), true, nullptr},
      {"18 today", tt::ServedReply::Json(Answer(true, "2008-06-15")), true, nullptr},
      {"18 tomorrow", tt::ServedReply::Json(Answer(true, "2008-06-16")), false, R::kTipMinor},
      {"not the person", tt::ServedReply::Json(Answer(false, "1990-03-07")), false, R::kTipFailed},
      {"no card details", tt::ServedReply::Json(R"({"error_code":0,"result":{"isok":true}})"), false, nullptr},
      {"odd birthday", tt::ServedReply::Json(Answer(true, "1990/03/07")), false, R::kTipFailed},
      {"no result", tt::ServedReply::Json(R"({"error_code":210304,"reason":"busy"})"), false, R::kTipNoAnswer},
      {"result of another type", tt::ServedReply::Json(R"({"result":"ok"})"), false, R::kTipNoAnswer},
      {"not JSON", tt::ServedReply::Text("<html>gateway</html>"), false, R::kTipNoAnswer},
      {"an error status", tt::ServedReply::Json(Answer(true, "1990-03-07"), 500), false, nullptr},
      {"no answer", tt::ServedReply::Close(), false, R::kTipNoAnswer},
  };
  int attempts = 0;
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one preference store and one server, so the stored outcome is reset for each
    // row while the request count runs on.
    tt::Prefs::DeleteKey(R::kPrefIsRealName);
    tt::Prefs::DeleteKey(R::kPrefRecordCount);
    outcomes_->tips.clear();
    outcomes_->closed = 0;
    server_->Script({c.reply});
    Attempt();
    // Compares with a running total: each row adds exactly one request, so a retry after a closed
    // connection would show here.
    EXPECT_EQ(server_->RequestCount(), static_cast<size_t>(++attempts));
    EXPECT_EQ(Verify().GetIsRealName(), c.accepted);
    EXPECT_EQ(outcomes_->closed, c.accepted ? 1 : 0);
    EXPECT_EQ(outcomes_->tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
    EXPECT_EQ(Verify().GetRecordCount(), 1);
  }
}

// Closing and reopening the preferences stands for a restart: 3 attempts, then 2 more reach the
// limit of 5, and the sixth must be refused without a request.
TEST_F(RealNameTest, FiveAttemptsAreAllADeviceGetsAcrossRestarts) {
  ASSERT_TRUE(tt::Prefs::Open(dir_.string()));
  server_->SetFallback(tt::ServedReply::Json(Answer(false, "1990-03-07")));
  for (int i = 0; i < 3; ++i) Attempt();
  tt::Prefs::Close();
  ASSERT_TRUE(tt::Prefs::Open(dir_.string()));  // the next launch
  EXPECT_EQ(Verify().GetRecordCount(), 3);
  for (int i = 0; i < 2; ++i) Attempt();
  tt::Prefs::Close();
  ASSERT_TRUE(tt::Prefs::Open(dir_.string()));
  outcomes_->tips.clear();
  Verify().RealNameCertification(kName, kNumber);
  RunFrames(3);
  EXPECT_EQ(server_->RequestCount(), 5u);
  EXPECT_EQ(outcomes_->tips, std::vector<std::string>{RealNameVerify::kTipTooMany});
  // The refused call is not counted, so the number stays at 5.
  EXPECT_EQ(Verify().GetRecordCount(), 5);
  tt::Prefs::Close();
}

TEST_F(RealNameTest, ASecondPressWhileWaitingIsIgnored) {
  server_->Script({tt::ServedReply::Json(Answer(true, "1990-03-07")).Held()});
  Verify().RealNameCertification(kName, kNumber);
  // Waits until the request is at the server; its answer is held back, so the attempt is still
  // open when the second press comes.
  ASSERT_TRUE(RunUntil([&] { return server_->RequestCount() == 1; }));
  EXPECT_TRUE(Verify().bStartHttpRealName);
  Verify().RealNameCertification(kName, kNumber);
  RunFrames(3);
  EXPECT_EQ(Verify().GetRecordCount(), 1);
  server_->ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return !Verify().bStartHttpRealName; }, 20));
  EXPECT_EQ(server_->RequestCount(), 1u);
  EXPECT_EQ(outcomes_->closed, 1);
}

TEST_F(RealNameTest, AServiceThatIsNotSetUpForHttpsSendsNothingAndCostsNoAttempt) {
  // Each row breaks one thing: a scheme other than https, an empty base, or an empty code.
  const std::vector<std::pair<std::string, std::string>> setups = {
      {"http://127.0.0.1:" + std::to_string(server_->port()) + "/", kAppCode},
      {"", kAppCode},
      {server_->Url("/"), ""},
      {"ftp://127.0.0.1/", kAppCode},
  };
  for (const auto& [url, code] : setups) {
    SCOPED_TRACE(url + " / " + (code.empty() ? "no code" : "code"));
    tt::Settings::Set(RealNameVerify::kUrlKey, url);
    tt::Settings::Set(RealNameVerify::kAppCodeKey, code);
    outcomes_->tips.clear();
    log.Clear();
    Verify().RealNameCertification(kName, kNumber);
    RunFrames(3);
    EXPECT_FALSE(Verify().bStartHttpRealName);
    EXPECT_EQ(outcomes_->tips, std::vector<std::string>{RealNameVerify::kTipUnavailable});
    EXPECT_EQ(log.Count(tt::LogLevel::Error), 1);
  }
  // Checked after the loop, so the zeros cover all the setups together.
  EXPECT_EQ(server_->RequestCount(), 0u);
  EXPECT_EQ(Verify().GetRecordCount(), 0);
}

TEST_F(RealNameTest, TheDeploymentDecidesWhetherAnUncheckedPlayerCountsAsVerified) {
  EXPECT_TRUE(Verify().CountsAsVerified());  // the desktop default
  tt::Settings::Set(RealNameVerify::kAssumeVerifiedKey, "false");
  EXPECT_FALSE(Verify().CountsAsVerified());
  // Acceptance wins over the setting, which is still false here.
  Verify().SetIsRealName();
  EXPECT_TRUE(Verify().CountsAsVerified());
}

}  // namespace
