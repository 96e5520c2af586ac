/*
 * Exercises the HTTP client against loopback servers, and the server and the form coding on their
 * own. The client tests run in an engine fixture: a request is sent, frames run until its
 * completion fires, and then the response and often the peer's record are checked. Completions
 * write to locals captured by reference, so a test must run frames before it reads them. The
 * server and form tests at the end use no engine fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/net/Form.h"
#include "engine/net/Http.h"
#include "engine/net/ScriptedServer.h"
#include "engine/net/SelfSigned.h"
#include "testkit/TestKit.h"

namespace {

using tt::Http;
using tt::HttpRequest;
using tt::HttpResponse;
using tt::ServedReply;
using Result = HttpResponse::Result;

class HttpTest : public tt::test::EngineTest {
 protected:
  // Turns the callback into a blocking call by running frames until the completion has stored its
  // response. Without one the expectation fails and a default response comes back, so the caller
  // never reads an empty optional.
  HttpResponse Fetch(HttpRequest request) {
    std::optional<HttpResponse> got;
    Http::Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    EXPECT_TRUE(RunUntil([&] { return got.has_value(); })) << "no completion";
    return got.value_or(HttpResponse{});
  }

  static HttpRequest Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
  }
};

TEST_F(HttpTest, ARequestArrivesAsSentAndItsAnswerComesInALaterFrame) {
  tt::ScriptedServer server;
  server.Script({ServedReply::Json(R"({"ok":true})", 201)});
  HttpRequest r;
  r.method = "POST";
  r.url = server.Url("/Req_Test");
  r.headers = {{"Content-Type", "text/plain"}, {"Authorization", "APPCODE abc"}};
  r.body = std::string((1 << 20) + 16, 'x');  // large enough for a "100 continue" round trip

  std::optional<HttpResponse> got;
  int64_t answeredIn = 0;
  const int64_t sentIn = tt::Engine::Get().frames();
  Http::Send(r, [&](const HttpResponse& a) {
    got = a;
    answeredIn = tt::Engine::Get().frames();
  });
  // Send must return before the completion runs, so the request still counts as pending here.
  EXPECT_FALSE(got);
  EXPECT_EQ(Http::PendingCount(), 1u);
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  EXPECT_GT(answeredIn, sentIn);
  EXPECT_EQ(Http::PendingCount(), 0u);

  EXPECT_EQ(got->result, Result::Ok);
  EXPECT_EQ(got->status, 201);
  EXPECT_EQ(got->body, R"({"ok":true})");
  EXPECT_EQ(got->error, "");
  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/Req_Test");
  EXPECT_EQ(seen[0].body, r.body);
  EXPECT_EQ(seen[0].Header("content-type"), "text/plain");
  EXPECT_EQ(seen[0].Header("Authorization"), "APPCODE abc");
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
}

TEST_F(HttpTest, EvenAnInstantFailureArrivesInALaterFrame) {
  // Sent from a deliver hook that runs before the client's own, in the same phase.
  int64_t sentIn = -1, answeredIn = -1;
  tt::Engine::Get().AddHook(tt::Phase::Deliver, "sender", [&] {
    if (sentIn >= 0) return;
    sentIn = tt::Engine::Get().frames();
    Http::Send(Get("ftp://127.0.0.1/"), [&](const HttpResponse&) { answeredIn = tt::Engine::Get().frames(); });
  });
  RunFrames(3);
  // Exactly one frame later: sent in frame 5, answered in frame 6. If nothing was sent, both stay
  // at -1 and the check fails, as -1 is not 0.
  EXPECT_EQ(answeredIn, sentIn + 1);
}

TEST_F(HttpTest, EveryFailureIsAnAnswerWithItsReason) {
  ServedReply redirect = ServedReply::Text("moved", 302);
  redirect.headers = {{"Location", "/elsewhere"}};
  // Each row sets up the peer, may alter the request and names the outcome. A refused request must
  // not reach the peer, hence 0 requests seen. A status can accompany a failure, as when 2000
  // bytes exceed the limit of 1000.
  const struct {
    const char* name;
    std::optional<ServedReply> reply;  // none: no server listens
    std::function<void(HttpRequest&)> change;
    Result result;
    int status;
    const char* error;  // a fragment of the reason
    size_t requestsSeen;
  } cases[] = {
      {"server error", ServedReply::Text("oops", 500), {}, Result::HttpError, 500, "HTTP 500", 1},
      {"redirects are not followed", redirect, {}, Result::HttpError, 302, "HTTP 302", 1},
      {"closed before the answer ends", ServedReply::Close(), {}, Result::NetworkError, 200, "", 1},
      {"never answers", ServedReply::Hold(), [](HttpRequest& r) { r.timeoutSeconds = 0.2; }, Result::TimedOut, 0, "", 1},
      {"answer too large", ServedReply::Text(std::string(2000, 'a')), [](HttpRequest& r) { r.maxResponseBytes = 1000; },
       Result::TooLarge, 200, "larger than 1000 bytes", 1},
      {"nobody listens", std::nullopt, {}, Result::NetworkError, 0, "", 0},
      {"not http", ServedReply::Text(""), [](HttpRequest& r) { r.url.replace(0, 4, "ftp"); }, Result::Refused, 0, "only http", 0},
      {"header injection", ServedReply::Text(""), [](HttpRequest& r) { r.headers = {{"X-A", "1\r\nX-B: 2"}}; }, Result::Refused, 0,
       "bad header", 0},
      {"bad method", ServedReply::Text(""), [](HttpRequest& r) { r.method = "GET /x"; }, Result::Refused, 0, "bad method", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each row starts its request count at zero; its destructor also closes the
    // request that the timeout row leaves held.
    tt::ScriptedServer server;
    if (c.reply) server.SetFallback(*c.reply);
    else server.Stop();
    // Works on a stopped server too, since the URL uses the port last listened on.
    HttpRequest r = Get(server.Url("/x"));
    if (c.change) c.change(r);
    HttpResponse got = Fetch(r);
    EXPECT_EQ(got.result, c.result);
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(got.status, c.status);
    EXPECT_NE(got.error, "");
    // An empty fragment is found at position 0 and matches any reason, so the check above for a
    // non-empty reason is the one that counts in those rows.
    EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    EXPECT_EQ(server.RequestCount(), c.requestsSeen);
  }
}

TEST_F(HttpTest, HttpsPeersAreAlwaysVerified) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt-net-tls-" + std::to_string(getpid()));
  tt::TlsFiles tls;
  std::string why;
  ASSERT_TRUE(tt::WriteSelfSignedCertificate(dir.string(), tls, &why)) << why;
  tt::ScriptedServer server(&tls);
  server.SetFallback(ServedReply::Text("secret"));
  ASSERT_EQ(server.Url().rfind("https://", 0), 0u);

  // The certificate is its own issuer and names only the IP 127.0.0.1. It must fail without the CA
  // file, pass with it, and fail again when the URL says localhost, even with the CA file given.
  const struct {
    const char* name;
    std::string url;
    std::string caFile;
    Result result;
  } cases[] = {
      {"unknown issuer", server.Url("/"), "", Result::NetworkError},
      {"trusted issuer", server.Url("/"), tls.certFile, Result::Ok},
      {"trusted issuer, another name", "https://localhost:" + std::to_string(server.port()) + "/", tls.certFile,
       Result::NetworkError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r = Get(c.url);
    r.caFile = c.caFile;
    HttpResponse got = Fetch(r);
    EXPECT_EQ(got.result, c.result) << got.error;
    EXPECT_EQ(got.body, c.result == Result::Ok ? "secret" : "");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, CancelledOrAbandonedRequestsNeverComplete) {
  tt::ScriptedServer server;
  server.SetFallback(ServedReply::Hold());
  int completions = 0;
  tt::HttpId held = Http::Send(Get(server.Url("/a")), [&](const HttpResponse&) { ++completions; });
  // Waits until the peer has the request, so the cancel hits one that is in flight and not one
  // still waiting to be sent.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));
  EXPECT_TRUE(Http::IsPending(held));
  Http::Cancel(held);
  EXPECT_FALSE(Http::IsPending(held));
  server.ReleaseHeld();
  RunFor(200);
  EXPECT_EQ(completions, 0);

  // A completion may cancel another, due in the same frame or later, or throw.
  server.SetFallback(ServedReply::Text("x"));
  std::vector<std::string> order;
  // Captured by reference, because the id is known only after the first Send has returned.
  tt::HttpId second = 0;
  Http::Send(Get(server.Url("/b")), [&](const HttpResponse&) {
    order.push_back("b");
    Http::Cancel(second);
    throw std::runtime_error("boom");
  });
  second = Http::Send(Get(server.Url("/c")), [&](const HttpResponse&) { order.push_back("c"); });
  ASSERT_TRUE(RunUntil([&] { return Http::PendingCount() == 0; }));
  ASSERT_FALSE(order.empty());
  // The answers may arrive in either order. If b completes first it cancels c, leaving only b; if
  // c completes first, both have run. The order b, c would mean that a cancelled request still
  // completed.
  EXPECT_TRUE(order == std::vector<std::string>{"b"} || order == (std::vector<std::string>{"c", "b"})) << order.size();
  EXPECT_TRUE(log.Contains("boom", tt::LogLevel::Error));

  // The process goes away with a request in flight.
  server.SetFallback(ServedReply::Hold());
  Http::Send(Get(server.Url("/d")), [&](const HttpResponse&) { ++completions; });
  ASSERT_TRUE(RunUntil([&] { return Http::PendingCount() == 1 && server.Requests().back().path == "/d"; }));
  // The reset must drop the pending request without calling its completion, so this count may not
  // move while frames run on.
  const int before = completions;
  tt::ProcessState::Reset();
  RunFrames(3);
  EXPECT_EQ(completions, before);
  EXPECT_EQ(Http::PendingCount(), 0u);
}

TEST(HttpServer, APortInUseIsRefusedAndFreedByStop) {
  tt::HttpServer first([](const tt::ServedRequest&) { return ServedReply::Text("first"); });
  ASSERT_TRUE(first.Start());
  tt::HttpServer second([](const tt::ServedRequest&) { return ServedReply::Text("second"); });
  std::string why;
  EXPECT_FALSE(second.Start("127.0.0.1", first.port(), &why));
  EXPECT_NE(why.find(std::to_string(first.port())), std::string::npos) << why;
  first.Stop();
  // port() keeps its value after Stop, so this asks for the very port refused above.
  EXPECT_TRUE(second.Start("127.0.0.1", first.port(), &why)) << why;
}

TEST(Form, EscapesAndReadsBackEveryByte) {
  // Each row is checked in both directions. A space becomes + and a real plus %2B, so the two stay
  // distinct on the way back.
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"Az09*-._", "Az09*-._"},
      {"a b+c", "a+b%2Bc"},
      {R"({"userid":"u 1","gold":5})", "%7B%22userid%22%3A%22u+1%22%2C%22gold%22%3A5%7D"},
      {"\xe5\x90\x8d&=%\n", "%E5%90%8D%26%3D%25%0A"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tt::FormEscape(c.text), c.escaped);
    EXPECT_EQ(tt::FormUnescape(c.escaped), c.text);
  }
  // Broken escapes stay as they are; lower-case hex is read.
  EXPECT_EQ(tt::FormUnescape("100%"), "100%");
  // %zz has no hex digits and %4 lacks its second one, so neither is an escape.
  EXPECT_EQ(tt::FormUnescape("%zz%4"), "%zz%4");
  EXPECT_EQ(tt::FormUnescape("%e5%90%8d"), "\xe5\x90\x8d");
  // Escaping & and = inside a value keeps it from being read as a further pair.
  EXPECT_EQ(tt::FormEncode({{"name", "Li Lei"}, {"idCard", "11010119900307&x=1"}}), "name=Li+Lei&idCard=11010119900307%26x%3D1");
}

}  // namespace
