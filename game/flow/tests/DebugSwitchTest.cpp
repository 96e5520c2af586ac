// The remote debug switch: which resource texts are honoured, what each flag does
// in a booted game, and what an unreachable resource does to the log.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Frame/app/CommonRoot.h"
#include "engine/core/Settings.h"
#include "engine/net/ScriptedServer.h"
#include "engine/net/SelfSigned.h"
#include "game/flow/RemoteDebugSwitch.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/views/GMCommand.h"
#include "services/server/NetUrl.h"

namespace game {
namespace {

// SetUp stores this under kAccessCodeKey and the table passes it to Read directly, so the resource
// texts below have to carry it unchanged.
constexpr const char* kCode = "q12345678901";

// One call of Read and the four fields it should return. Rows that are not honoured expect the
// three flags off too, whatever the text asks for.
struct SwitchCase {
  const char* text;
  const char* version;
  bool honoured, net, gm, log;
};

// The rows pin down how the text is matched. A version has to match whole: 1.2 and 1.2.3 refuse
// each other in both directions, and 1.2.3-beta is refused. The row with 1.2.30 first shows that a
// mismatch does not end the search, and that a comma or semicolon may follow a version. The order
// of the parts is free, but the flags are case-sensitive.
TEST(DebugSwitchReadTest, OnlyTheRunningVersionWithTheCodeIsHonoured) {
  const SwitchCase cases[] = {
      {"version=1.2.3 q12345678901 Net=Debug GM=True Log=True", "1.2.3", true, true, true, true},
      {"version=1.2.3\nq12345678901\nGM=True", "1.2.3", true, false, true, false},
      {"q12345678901 Log=True version=1.2.3", "1.2.3", true, false, false, true},
      {"version=1.2.3 q12345678901 Net=Debug", "1.2.3", true, true, false, false},
      {"version=1.2.3 q12345678901", "1.2.3", true, false, false, false},
      {"version=1.2.3 GM=True Log=True", "1.2.3", false, false, false, false},      // no code
      {"version=1.2.4 q12345678901 GM=True", "1.2.3", false, false, false, false},  // another version
      {"version=1.2 q12345678901 GM=True", "1.2.3", false, false, false, false},    // a shorter one
      {"version=1.2.3 q12345678901 GM=True", "1.2", false, false, false, false},    // a longer one
      {"version=1.2.3-beta q12345678901 GM=True", "1.2.3", false, false, false, false},
      {"version=1.2.30,version=1.2.3; q12345678901 GM=True", "1.2.3", true, false, true, false},
      {"version=1.2.3 q1234567890 GM=True", "1.2.3", false, false, false, false},  // code cut short
      {"version=1.2.3 q12345678901 gm=true log=true net=debug", "1.2.3", true, false, false, false},
      {"version= q12345678901 GM=True", "", false, false, false, false},
      {"", "1.2.3", false, false, false, false},
  };
  for (const SwitchCase& c : cases) {
    const DebugSwitch s = RemoteDebugSwitch::Read(c.text, c.version, kCode);
    EXPECT_EQ(s.honoured, c.honoured) << c.text << " for " << c.version;
    EXPECT_EQ(s.netDebug, c.net) << c.text;
    EXPECT_EQ(s.gm, c.gm) << c.text;
    EXPECT_EQ(s.log, c.log) << c.text;
  }
  EXPECT_FALSE(RemoteDebugSwitch::Read("version=1.2.3 GM=True", "1.2.3", "").honoured);
}

// Serves the resource from a local TLS server whose self-signed certificate is also given to the
// game as its CA file, so the handshake can succeed without any outside host.
class DebugSwitchTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("tt-switch-" + std::to_string(getpid()));
    ASSERT_TRUE(tt::WriteSelfSignedCertificate(dir_.string(), tls_));
    server_ = std::make_unique<tt::ScriptedServer>(&tls_);
    tt::Settings::Set("game.version", "0.1.0");
    tt::Settings::Set(RemoteDebugSwitch::kAccessCodeKey, kCode);
    tt::Settings::Set("server.caFile", tls_.certFile);
  }
  void TearDown() override {
    // The server was built on the certificate files, so it goes before their directory is removed.
    server_.reset();
    // Several tests here end with logging off. It is switched back on so that later tests can
    // still read the log.
    tt::Logger::SetEnabled(true);
    FlowTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Boots with the switch at `url` and waits for its answer.
  void BootWith(const std::string& url) {
    // The address has to be in the settings before Boot, since the wait below expects the request
    // to be under way.
    tt::Settings::Set(RemoteDebugSwitch::kUrlKey, url);
    Boot();
    // FlowTest's own RunUntil overloads hide the one in EngineTest, hence the qualified name.
    ASSERT_TRUE(tt::test::EngineTest::RunUntil([] { return !RemoteDebugSwitch::Pending(); }, 30));
    RunFrames(2);
  }
  // Honouring GM=True shows as a GMCommand component on the main object. A missing main object
  // also reads as false.
  static bool HasGesture() {
    tt::GameObject* root = CommonRoot::MainObj.get();
    return root && root->GetComponent<GMCommand>();
  }

  std::filesystem::path dir_;
  tt::TlsFiles tls_;
  std::unique_ptr<tt::ScriptedServer> server_;
};

TEST_F(DebugSwitchTest, AnHonouredResourceSetsEveryFlagItNames) {
  server_->SetFallback(tt::ServedReply::Text("version=0.1.0\nq12345678901\nNet=Debug\nGM=True\n"));
  BootWith(server_->Url("/switch.txt"));
  // Fatal on a mismatch, because the next lines index the first request.
  ASSERT_EQ(server_->RequestCount(), 1u);
  EXPECT_EQ(server_->Requests()[0].method, "GET");
  EXPECT_EQ(server_->Requests()[0].path, "/switch.txt");
  EXPECT_TRUE(HasGesture());
  EXPECT_TRUE(NetUrl::DebugModel());
  EXPECT_FALSE(tt::Logger::Enabled());  // no "Log=True"
}

TEST_F(DebugSwitchTest, AResourceForAnotherVersionChangesNothing) {
  server_->SetFallback(tt::ServedReply::Text("version=0.1.0.1 q12345678901 Net=Debug GM=True"));
  BootWith(server_->Url("/switch.txt"));
  EXPECT_FALSE(HasGesture());
  EXPECT_FALSE(NetUrl::DebugModel());
  EXPECT_TRUE(tt::Logger::Enabled());
}

TEST_F(DebugSwitchTest, AnUnreachableOrOversizedResourceSwitchesLoggingOff) {
  // A valid switch followed by padding, 44 + 71680 = 71724 bytes. A reader that cut the text at a
  // limit and parsed the rest would turn GM on and leave logging on, the opposite of what is
  // checked below.
  const std::string big = "version=0.1.0 q12345678901 GM=True Log=True " + std::string(70 * 1024, ' ');
  struct Case {
    const char* what;
    std::string url;
    tt::ServedReply reply;
    bool reachesServer;
  };
  // The 404 body would be honoured if the status were ignored. The plain http row aims at the TLS
  // server's own port, and no request may be recorded there.
  const Case cases[] = {
      {"refused", "https://127.0.0.1:1/switch.txt", tt::ServedReply::Text(""), false},
      {"not found", server_->Url("/switch.txt"), tt::ServedReply::Text("version=0.1.0 q12345678901 GM=True", 404),
       true},
      {"oversized", server_->Url("/switch.txt"), tt::ServedReply::Text(big), true},
      {"plain http", "http://127.0.0.1:" + std::to_string(server_->port()) + "/switch.txt", tt::ServedReply::Text(""),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is a new launch. Logging is switched on again as well, because the case before
    // left it off.
    tt::ProcessState::Reset();
    server_->SetFallback(c.reply);
    tt::Logger::SetEnabled(true);
    log.Clear();
    // One server serves all the cases and its count keeps growing, so a case looks at the
    // difference.
    const size_t before = server_->RequestCount();
    BootWith(c.url);
    EXPECT_EQ(server_->RequestCount() - before, c.reachesServer ? 1u : 0u);
    EXPECT_FALSE(tt::Logger::Enabled());
    EXPECT_FALSE(HasGesture());
    // The error naming the address has to be in the log even though logging is off by now.
    EXPECT_TRUE(log.Contains("：" + c.url, tt::LogLevel::Error));
  }
}

// Having no resource differs from failing to reach one: logging stays on and the server sees no
// request.
TEST_F(DebugSwitchTest, WithoutAResourceNothingIsFetched) {
  BootWith("");
  EXPECT_EQ(server_->RequestCount(), 0u);
  EXPECT_TRUE(tt::Logger::Enabled());
  EXPECT_FALSE(HasGesture());
}

}  // namespace
}  // namespace game
