/*
 * Runs web requests over one curl multi handle, driven from a hook in the engine's deliver phase.
 * Send puts a Transfer with its own easy handle in transfers_; Deliver advances curl, turns
 * finished transfers into responses, moves those sent in an earlier frame to delivering_ and calls
 * their completions. A request that cannot start takes the same path, already marked finished, so
 * its caller hears of it through the completion too. An easy handle has to leave the multi handle
 * before its Transfer is destroyed. There is no lock around the lists, so calls belong on one
 * thread.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace tt {

namespace {

// Everything one request needs while curl works on it. curl keeps raw pointers to this object, its
// body, headers and error buffer, so it is held by unique_ptr and its address stays the same when
// the vectors grow or shift.
struct Transfer {
  HttpId id = 0;
  int64_t frame = 0;  // the engine frame it was sent in
  HttpRequest request;
  Http::Done done;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // Set when curl is done with the handle or never got it; either way the handle is not in the
  // multi handle.
  bool finished = false;
  bool tooLarge = false;
  HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};

  // The easy handle goes first, since it still points at the header list.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

bool IsTokenChar(char c) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kExtra.find(c) != std::string_view::npos;
}
bool IsToken(const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }
// The length of 3 keeps the NUL in the set. A line break in a value would start a header of its
// own, and a NUL would cut the value short in c_str().
bool IsHeaderValue(const std::string& s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos; }

bool HasWebScheme(const std::string& url) {
  auto starts = [&](std::string_view scheme) {
    return url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return starts("http://") || starts("https://");
}

// Milliseconds for curl, where 0 would mean "no limit": never below 1.
long Millis(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

// curl calls this for each piece of the body. Counting before appending keeps the body within the
// cap: with 1048576 allowed and 1048570 held, a piece of 6 bytes fits and one of 7 ends the
// transfer.
size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (t->response.body.size() + bytes > t->request.maxResponseBytes) {
    t->tooLarge = true;
    return 0;  // anything but `bytes` aborts the transfer
  }
  t->response.body.append(data, bytes);
  return bytes;
}

// Checks what is sent and builds the easy handle; false says why in `why`.
bool Configure(Transfer& t, std::string& why) {
  const HttpRequest& r = t.request;
  if (!HasWebScheme(r.url)) {
    why = "only http and https are allowed";
    return false;
  }
  if (!IsToken(r.method)) {
    why = "bad method \"" + r.method + "\"";
    return false;
  }
  for (const auto& [name, value] : r.headers) {
    if (!IsToken(name) || !IsHeaderValue(value)) {
      why = "bad header \"" + name + "\"";
      return false;
    }
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  }
  // No "100 continue" round trip before the body.
  t.headers = curl_slist_append(t.headers, "Expect:");

  t.easy = curl_easy_init();
  if (!t.easy || !t.headers) {
    why = "out of memory";
    return false;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Signals would reach the game's own handlers; the resolver runs on its own thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Straight to the peer: no proxy taken from the environment.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r.timeoutSeconds));
  // Ends a transfer early when the server announces too large a size; OnData covers answers that
  // announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Replaces the default bundle file; the system's certificate folder stays trusted.
  if (!r.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "tumbletown");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);

  if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r.method == "GET" && r.body.empty()) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    // The body lives in the transfer until the handle is cleaned up.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    // Changes only the verb and keeps curl's way of sending a body; a GET with a body comes
    // through here too.
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  return true;
}

// Sorts curl's outcome into a Result. An answer outside 2xx is complete and keeps its body; a
// transfer that broke off has its partial body dropped, while the status stays if one had arrived.
void Conclude(Transfer& t, CURLcode code) {
  using Result = HttpResponse::Result;
  HttpResponse& out = t.response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  out.status = static_cast<int>(status);
  if (code == CURLE_OK) {
    if (status >= 200 && status < 300) {
      out.result = Result::Ok;
      return;
    }
    out.result = Result::HttpError;
    out.error = "HTTP " + std::to_string(status);
    return;
  }
  out.body.clear();
  // Asked before the other causes, because curl reports a stop from OnData only as a write error.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    out.result = Result::TooLarge;
    out.error = "answer larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    return;
  }
  out.result = code == CURLE_OPERATION_TIMEDOUT ? Result::TimedOut : Result::NetworkError;
  out.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
}

class HttpClient : public Singleton<HttpClient> {
 public:
  HttpId Send(HttpRequest request, Http::Done done) {
    auto t = std::make_unique<Transfer>();
    static HttpId lastId = 0;  // across process resets too: ids are never reused
    t->id = ++lastId;
    t->frame = Engine::Get().frames();
    t->request = std::move(request);
    t->done = std::move(done);
    std::string why;
    if (!Configure(*t, why) || curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
      t->finished = true;
      t->response.result = HttpResponse::Result::Refused;
      t->response.error = why.empty() ? "cannot start the request" : why;
    }
    const HttpId id = t->id;
    transfers_.push_back(std::move(t));
    return id;
  }

  // A completion may cancel another one due in the same frame. That entry only loses its done,
  // because Deliver is walking delivering_ and erasing would shift it.
  void Cancel(HttpId id) {
    for (auto& t : delivering_)
      if (t->id == id) t->done = nullptr;
    auto it = Find(id);
    if (it == transfers_.end()) return;
    if (!(*it)->finished) curl_multi_remove_handle(multi_, (*it)->easy);
    transfers_.erase(it);
  }

  bool IsPending(HttpId id) { return Find(id) != transfers_.end(); }
  size_t PendingCount() const { return transfers_.size(); }

  void Deliver() {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      // Both are copied out because removing the handle makes the message invalid.
      CURL* easy = m->easy_handle;
      const CURLcode code = m->data.result;
      Transfer* t = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
      curl_multi_remove_handle(multi_, easy);
      if (!t) continue;
      Conclude(*t, code);
      t->finished = true;
    }

    // Completions may send or cancel requests: take the due ones out first.
    const int64_t now = Engine::Get().frames();
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      // The frame test holds back even a request that was refused at once: sent in frame 7, it is
      // delivered in frame 8 at the earliest.
      if ((*it)->finished && (*it)->frame < now) {
        delivering_.push_back(std::move(*it));
        it = transfers_.erase(it);
      } else {
        ++it;
      }
    }
    for (size_t i = 0; i < delivering_.size(); ++i) {
      Transfer& t = *delivering_[i];
      if (!t.done) continue;
      // Moved out before the call, so a completion that cancels its own id does not destroy the
      // function while it runs.
      Http::Done done = std::move(t.done);
      try {
        done(t.response);
      } catch (const std::exception& e) {
        Logger::Error("http: completion of " + t.request.url + " failed: " + e.what());
      } catch (...) {
        Logger::Error("http: completion of " + t.request.url + " failed");
      }
    }
    delivering_.clear();
  }

 private:
  friend class Singleton<HttpClient>;

  HttpClient() {
    // The global setup is done once for the process, however many clients are built after one
    // another.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    Engine::Get().AddHook(Phase::Deliver, "http", [] {
      if (HttpClient::Exists()) HttpClient::Instance().Deliver();
    });
  }

  // Running transfers leave the multi handle before clear() frees their easy handles; the multi
  // handle itself goes last.
  ~HttpClient() {
    for (auto& t : transfers_)
      if (!t->finished) curl_multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    delivering_.clear();
    curl_multi_cleanup(multi_);
  }

  // Looks in transfers_ only, so a request no longer counts as pending once Deliver has taken it
  // out, even before its completion runs.
  std::vector<std::unique_ptr<Transfer>>::iterator Find(HttpId id) {
    return std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->id == id; });
  }

  CURLM* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;  // in the order they were sent
  std::vector<std::unique_ptr<Transfer>> delivering_;
};

}  // namespace

HttpId Http::Send(HttpRequest request, Done done) { return HttpClient::Instance().Send(std::move(request), std::move(done)); }

void Http::Cancel(HttpId id) {
  if (id && HttpClient::Exists()) HttpClient::Instance().Cancel(id);
}

bool Http::IsPending(HttpId id) { return id && HttpClient::Exists() && HttpClient::Instance().IsPending(id); }

size_t Http::PendingCount() { return HttpClient::Exists() ? HttpClient::Instance().PendingCount() : 0; }

}  // namespace tt
