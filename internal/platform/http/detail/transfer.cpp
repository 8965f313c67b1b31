/*
 * Runs one HTTP request on a pooled libcurl handle and turns what happened into a response or an
 * Error. run checks the context, then setUp validates the request and configures the easy handle
 * with static callbacks that receive this Transfer as their user pointer. drive pumps the multi
 * handle until libcurl reports completion, the context ends, a callback fails or the header
 * deadline passes. The callbacks only record flags and data, and outcome reads them in a fixed
 * order of precedence to choose the result.
 */
#include "internal/platform/http/detail/transfer.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "internal/platform/base/ascii.h"
#include "internal/platform/http/detail/curl_error.h"
#include "internal/platform/http/detail/curl_handle.h"
#include "internal/platform/http/http_error.h"

namespace tavo::http::detail {
namespace {

using Kind = HttpError::Kind;
using namespace std::chrono_literals;

// Often enough for watchdogs and header deadlines; cancellation wakes the wait at once anyway.
constexpr auto kPollInterval = 500ms;

bool httpUrl(std::string_view url) {
  return startsWithIgnoreAsciiCase(url, "http://") || startsWithIgnoreAsciiCase(url, "https://");
}

// Framing and routing are ours: a caller's copy would contradict what libcurl sends.
bool ownedHeader(std::string_view name) {
  // The comparison ignores case, so "Content-Length" and "HOST" from the caller are both skipped
  // in setUp.
  return equalsIgnoreAsciiCase(name, "content-length") || equalsIgnoreAsciiCase(name, "transfer-encoding") ||
         equalsIgnoreAsciiCase(name, "host");
}

// Methods whose second sending does what the first did; the rest may change the server's state.
bool idempotent(std::string_view method) {
  // The match is case-sensitive: "get" counts as non-idempotent and gets a fresh connection.
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
         method == "OPTIONS" || method == "TRACE";
}

bool sendsBody(const HttpRequest& r) {
  // POST, PUT and PATCH always upload, even with no body; the declared size is then 0.
  return r.body || r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
}

std::string numericAddress(const sockaddr* sa, int& port) {
  // Zero-filled, so the text stays empty if inet_ntop fails.
  char text[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
  if (sa->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
    return text;
  }
  // Anything that is not AF_INET is read as IPv6; onOpenSocket calls this only after checking for
  // AF_INET or AF_INET6.
  auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
  inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
  port = ntohs(in6->sin6_port);
  std::string ip = text;
  // A scoped address gets "%" plus the interface name, or the numeric index when the name lookup
  // fails, e.g. "fe80::1%3".
  if (in6->sin6_scope_id != 0) {
    char name[IF_NAMESIZE] = {};
    ip += "%";
    ip += if_indextoname(in6->sin6_scope_id, name) ? std::string(name) : std::to_string(in6->sin6_scope_id);
  }
  return ip;
}

}  // namespace

// Only references are kept, so the handle, options, request and context must outlive the Transfer;
// send builds it as a temporary within one expression.
Transfer::Transfer(CurlHandle& handle, const HttpClient::Options& options, const HttpRequest& request,
                   const Context::Ptr& ctx)
    : handle_(handle), options_(options), request_(request), ctx_(ctx) {}

Transfer::~Transfer() {
  // header_list_ is still null when setUp returned early, and freeing a null list does nothing.
  curl_slist_free_all(header_list_);
}

Result<HttpResponse> Transfer::run() {
  // A context that has already ended skips setup; finished_ is false, so outcome reports
  // kCancelled or kTimedOut.
  if (ctx_->done()) return outcome();
  // Validation failures return before the easy handle is touched or added to the multi.
  if (Error e = setUp()) return e;
  drive();
  return outcome();
}

Error Transfer::setUp() {
  const HttpRequest& r = request_;
  if (!HttpHeaders::validName(r.method)) return HttpError::make(Kind::kBadRequest, "请求方法不合法");
  if (Error e = r.headers.validate()) return e;
  if (!httpUrl(r.url)) return HttpError::make(Kind::kBadUrl);

  CURL* h = handle_.easy();
  // Clears every option the previous request on this pooled handle set, so none of them carries
  // over.
  curl_easy_reset(h);
  curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
  // Redirects are never followed here, but libcurl still will not accept any scheme other than
  // http and https.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // libcurl must not use signals when transfers run on many threads at once.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // The buffer lives in this Transfer and is read by outcome; its zero fill makes it read as empty
  // when libcurl wrote nothing.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_.data());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  // A timeout of zero or less leaves no whole-transfer limit, so only the context and the header
  // deadline bound the request.
  if (r.timeout.count() > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));
  curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  // TCP keep-alive probes start after 20 s idle and repeat every 20 s.
  curl_easy_setopt(h, CURLOPT_TCP_KEEPIDLE, 20L);
  curl_easy_setopt(h, CURLOPT_TCP_KEEPINTVL, 20L);
  // A pooled connection older than 60 s is not reused.
  curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, 60L);
  // Matters only when the caller sends its own Expect header, since setUp otherwise removes it
  // below.
  curl_easy_setopt(h, CURLOPT_EXPECT_100_TIMEOUT_MS, 1000L);
  // Small send buffer: a slow link still shows progress inside a watchdog's window.
  curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 16384L);
  // The proxy's CONNECT reply headers never reach onHeaderLine, so the first "HTTP/" block it
  // parses is the server's own.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // libcurl sends a request again, unasked, when a reused connection dies before the reply's first
  // byte, yet the server may have acted on it (a video registered twice): such a request gets a
  // connection of its own, which it never sends again.
  if (!idempotent(r.method)) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);

  // libcurl's own proxy environment rules differ (lower-case http_proxy only, loopback proxied):
  // always decide here and override the environment.
  std::string proxy = options_.proxy ? options_.proxy->proxyFor(r.url) : std::string();
  // An empty proxy together with NOPROXY "*" connects directly; with a proxy, an empty NOPROXY
  // means proxyFor alone decides.
  curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.empty() ? "*" : "");

  for (const auto& [name, value] : r.headers.entries()) {
    if (ownedHeader(name)) continue;
    // "Name;" is libcurl's form for sending a header with an empty value; "Name:" would remove the
    // header instead.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    header_list_ = curl_slist_append(header_list_, line.c_str());
  }
  // An empty header removes what libcurl would add on its own (100-continue on large bodies; a form
  // type on POST bodies, which this upload path does not get, kept off all the same).
  if (!r.headers.has("Expect")) header_list_ = curl_slist_append(header_list_, "Expect:");
  // The has() checks let a caller's own Expect or Content-Type through.
  if (!r.headers.has("Content-Type")) header_list_ = curl_slist_append(header_list_, "Content-Type:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list_);

  // UPLOAD sends the body through onRead as a PUT; CUSTOMREQUEST renames the method for POST,
  // PATCH and the others.
  if (sendsBody(r)) {
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // Declaring the size lets libcurl send a Content-Length; onRead fails the transfer if the body
    // runs short of it.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.body ? r.body->size() : 0));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, this);
    // The seek callback lets libcurl rewind the body when it has to send it again.
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, this);
    if (r.method != "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  } else if (r.method == "HEAD") {
    // NOBODY sends HEAD and does not wait for a body.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (r.method != "GET") {
    // GET is libcurl's default; other methods without a body, such as DELETE, need CUSTOMREQUEST.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  // The xferinfo callback runs only when progress is on; onXferInfo is how a cancelled context or
  // a failing onProgress aborts a transfer.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::onXferInfo);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Transfer::onOpenSocket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
  // Fires just before the request is sent on a ready connection; it starts the header timer in
  // armHeaderDeadline.
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::onRequestStart);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
  return {};
}

void Transfer::drive() {
  CURLM* multi = handle_.multi();
  // A failure here is recorded as CURLE_FAILED_INIT, which curlError maps to kOther.
  if (curl_multi_add_handle(multi, handle_.easy()) != CURLM_OK) {
    finished_ = true;
    code_ = CURLE_FAILED_INIT;
    return;
  }
  {
    // wake is held only for this block; a cancel on another thread wakes curl_multi_poll at once
    // instead of after up to kPollInterval.
    auto wake = ctx_->onDone([multi] { curl_multi_wakeup(multi); });
    for (;;) {
      int running = 0;
      // Does whatever I/O is ready without blocking, and runs the callbacks on this thread.
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        finished_ = true;
        code_ = CURLE_FAILED_INIT;
        break;
      }
      int queued = 0;
      // The message queue is drained completely; a DONE message carries the transfer's own
      // CURLcode.
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
          finished_ = true;
          code_ = msg->data.result;
        }
      }
      // Checked after draining the queue, so a transfer that completed in this very pass counts as
      // finished even if the context ended meanwhile.
      if (finished_ || ctx_->done() || callback_error_) break;

      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kPollInterval);
      // The header deadline applies only until the final header block has arrived.
      if (request_.headerTimeout.count() > 0 && !head_done_) {
        armHeaderDeadline();
        if (header_deadline_) {
          auto now = Clock::now();
          // Breaking leaves the transfer in flight; the remove_handle below aborts it.
          if (now >= *header_deadline_) {
            header_timed_out_ = true;
            break;
          }
          // The wait shrinks to the time left plus 1 ms, so the next pass lands on or after the
          // deadline: with 120.4 ms left it waits 121 ms.
          wait = std::min(
              wait, std::chrono::duration_cast<std::chrono::milliseconds>(*header_deadline_ - now) + 1ms);
        }
      }
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
  }
  // Removing a transfer still in flight aborts it and closes its connection.
  curl_multi_remove_handle(multi, handle_.easy());
}

// The header wait starts once the request (and its body) has gone out.
void Transfer::armHeaderDeadline() {
  // Arms the deadline once, only after the PREREQ callback has fired; until then each pass simply
  // tries again.
  if (header_deadline_ || !request_started_) return;
  // With a body, arming waits until onRead has read the whole body; a 10 MB upload starts its
  // header wait only after its last byte.
  if (!request_.body || body_offset_ >= request_.body->size())
    header_deadline_ = Clock::now() + request_.headerTimeout;
}

Result<HttpResponse> Transfer::outcome() {
  // Success wins over every other flag. When onHeaderLine saw no final status block, libcurl's own
  // response code fills in the status.
  if (finished_ && code_ == CURLE_OK) {
    if (response_.status == 0) {
      long status = 0;
      curl_easy_getinfo(handle_.easy(), CURLINFO_RESPONSE_CODE, &status);
      response_.status = static_cast<int>(status);
    }
    return std::move(response_);
  }
  // Checked first: onXferInfo aborts the transfer once the context ends, and this reports that as
  // kCancelled or kTimedOut with the context's error as the cause, not as libcurl's abort.
  if (ctx_->done())
    return HttpError::make(ctx_->deadlineExceeded() ? Kind::kTimedOut : Kind::kCancelled, {}, ctx_->err());
  // A callback's error comes back exactly as the callback returned it.
  if (callback_error_) return callback_error_;
  if (header_timed_out_) return HttpError::make(Kind::kTimedOut, "等待服务器响应超时");
  if (too_large_)
    return HttpError::make(Kind::kTooLarge,
                           "服务器返回的内容超过 " + std::to_string(request_.maxBodyBytes) + " 字节");
  // A truncated body stops the transfer with CURLE_WRITE_ERROR, and this turns the partial body
  // into a success with truncated set.
  if (response_.truncated && code_ == CURLE_WRITE_ERROR) return std::move(response_);
  // libcurl reports only COULDNT_CONNECT, so the refused address and the hook's error are attached
  // here; the hook's message is used when it has one.
  if (code_ == CURLE_COULDNT_CONNECT && !refused_address_.empty()) {
    HttpError payload;
    payload.kind = Kind::kConnect;
    payload.curlCode = code_;
    payload.refusedAddress = refused_address_;
    std::string message =
        refused_error_.message().empty() ? "不允许连接地址 " + refused_address_ : refused_error_.message();
    return Error::typed(std::move(message), std::move(payload), refused_error_);
  }
  curl_off_t connectTime = 0;
  // A connect time above zero means a connection was made, so a time-out was a slow reply and not
  // a connect time-out.
  curl_easy_getinfo(handle_.easy(), CURLINFO_CONNECT_TIME_T, &connectTime);
  return curlError(code_, error_buffer_.data(), connectTime > 0);
}

size_t Transfer::onHeaderLine(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  size_t len = size * count;
  // Once the final block is done, further header lines are trailers, and they are ignored.
  if (t->head_done_) return len;  // trailers
  std::string_view line(data, len);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  // Every status line starts a new block, so the headers of an interim 1xx block are dropped.
  if (line.starts_with("HTTP/")) {
    t->pending_headers_.clear();
    t->pending_status_ = 0;
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      // The status is the run of digits after the first space: "HTTP/2 200" gives 200, "HTTP/1.1
      // 204 No Content" gives 204.
      for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        t->pending_status_ = t->pending_status_ * 10 + (line[i] - '0');
    }
    return len;
  }
  if (line.empty()) {
    // End of one header block: interim 1xx replies are skipped.
    if (t->pending_status_ >= 200) {
      // Only a block whose status is 200 or more is promoted; a block without a parsable status
      // stays at 0 and is dropped too.
      t->response_.status = t->pending_status_;
      for (auto& [name, value] : t->pending_headers_)
        t->response_.headers.add(std::move(name), std::move(value));
      t->head_done_ = true;
      if (t->request_.onHeaders) {
        if (Error e = t->request_.onHeaders(t->response_)) {
          t->callback_error_ = std::move(e);
          // Returning less than len aborts the transfer, and outcome then reports callback_error_.
          return 0;
        }
      }
    }
    return len;
  }
  if (line.front() == ' ' || line.front() == '\t') {  // obsolete line folding
    // A continuation line is joined to the previous value with one space; one that arrives before
    // any header is dropped.
    if (!t->pending_headers_.empty())
      t->pending_headers_.back().second += " " + std::string(trimAsciiSpace(line));
    return len;
  }
  auto colon = line.find(':');
  // Lines with no colon or an empty name are skipped; the value is trimmed of ASCII spaces.
  if (colon != std::string_view::npos && colon > 0)
    t->pending_headers_.emplace_back(std::string(line.substr(0, colon)),
                                     std::string(trimAsciiSpace(line.substr(colon + 1))));
  return len;
}

size_t Transfer::onBody(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  size_t len = size * count;
  const HttpRequest& r = t->request_;
  // With onData set, the body is streamed and never stored, and maxBodyBytes is not applied.
  if (r.onData) {
    if (Error e = r.onData(std::string_view(data, len))) {
      t->callback_error_ = std::move(e);
      return 0;
    }
    return len;
  }
  std::string& body = t->response_.body;
  // A cap of zero or less means no limit. With a cap of 100, 90 bytes stored and a 25-byte chunk,
  // room is 10.
  if (r.maxBodyBytes > 0) {
    auto room = static_cast<size_t>(
        std::max<std::int64_t>(0, r.maxBodyBytes - static_cast<std::int64_t>(body.size())));
    if (len > room) {
      // Truncation keeps exactly maxBodyBytes bytes; without it nothing more is appended and
      // too_large_ is set.
      if (r.truncateBody) {
        body.append(data, room);
        t->response_.truncated = true;
      } else {
        t->too_large_ = true;
      }
      return 0;  // a short count stops the transfer
    }
  }
  body.append(data, len);
  return len;
}

size_t Transfer::onRead(char* buf, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  // No body means the upload ends at once; a POST without a body sends zero bytes.
  if (!t->request_.body) return 0;
  const RequestBody& body = *t->request_.body;
  if (t->body_offset_ >= body.size()) return 0;
  // Reads at the current offset, at most size × count bytes.
  Result<size_t> n = body.readAt(t->body_offset_, buf, size * count);
  if (!n.ok()) {
    t->callback_error_ = n.error();
    return CURL_READFUNC_ABORT;
  }
  // A zero read before the declared size is reached is reported as an error instead of leaving
  // libcurl to wait for more bytes.
  if (*n == 0) {
    t->callback_error_ = HttpError::make(Kind::kOther, "上传内容比声明的长度短");
    return CURL_READFUNC_ABORT;
  }
  // The advancing offset is what armHeaderDeadline compares against the body's size.
  t->body_offset_ += static_cast<std::int64_t>(*n);
  return *n;
}

// Only sets a flag; drive arms the header deadline on its next pass.
int Transfer::onRequestStart(void* self, char*, char*, int, int) {
  static_cast<Transfer*>(self)->request_started_ = true;
  return CURL_PREREQFUNC_OK;
}

int Transfer::onSeek(void* self, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(self);
  // Only absolute, non-negative positions are accepted; anything else tells libcurl the body
  // cannot be rewound.
  if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
  t->body_offset_ = offset;
  return CURL_SEEKFUNC_OK;
}

int Transfer::onXferInfo(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(self);
  // A non-zero return aborts the transfer; it is also returned once a callback has already failed.
  if (t->ctx_->done() || t->callback_error_) return 1;
  if (t->request_.onProgress) {
    // libcurl passes the download figures first; TransferProgress takes the upload figures first.
    if (Error e = t->request_.onProgress(TransferProgress{ulnow, ultotal, dlnow, dltotal})) {
      t->callback_error_ = std::move(e);
      return 1;
    }
  }
  return 0;
}

curl_socket_t Transfer::onOpenSocket(void* self, curlsocktype purpose, struct curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(self);
  // Only sockets for the main connection are opened; any other purpose gets no socket.
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  if (t->options_.connectHook) {
    // With a hook, a family it cannot be shown as a numeric IP is refused outright.
    if (address->family != AF_INET && address->family != AF_INET6) return CURL_SOCKET_BAD;
    int port = 0;
    std::string ip = numericAddress(&address->addr, port);
    if (Error e = t->options_.connectHook(ip, port)) {
      // libcurl only reports "could not connect": remember what was refused and why.
      if (t->refused_address_.empty()) {
        // Only the first refusal is kept when libcurl tries several addresses for the host.
        t->refused_address_ = ip;
        t->refused_error_ = std::move(e);
      }
      return CURL_SOCKET_BAD;
    }
  }
  // Close-on-exec: the encoder starts ffmpeg and friends, which must not inherit connections.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace tavo::http::detail
