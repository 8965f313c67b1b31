/*
 * Resolves a host name to its IPv4 and IPv6 addresses within a time limit. getaddrinfo runs on a
 * detached thread that writes its outcome into a shared Lookup. The caller waits on the Lookup's
 * condition variable under a context with a timeout, and gives up when it expires while the thread
 * finishes alone. The shared_ptr keeps the Lookup alive for whichever side ends last.
 */
#include "internal/encoder/fetch/host_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

// finished is set together with the other fields under mu, so a waiter that sees it true reads a
// complete result.
struct Lookup {
  std::mutex mu;
  std::condition_variable_any cv;
  bool finished = false;
  int code = 0;
  int systemCode = 0;  // errno of the look-up's own thread, for EAI_SYSTEM
  std::vector<app::IpAddress> addresses;
};

void runLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host) {
  // Explicit hints: null hints mean AI_ADDRCONFIG, which hides families (and loopback answers).
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int code = getaddrinfo(host.c_str(), nullptr, &hints, &res);
  // errno is read right after the call, before anything can overwrite it, because EAI_SYSTEM
  // leaves the reason there.
  const int systemCode = errno;
  std::vector<app::IpAddress> found;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    app::IpAddress ip;
    if (ai->ai_family == AF_INET) {
      ip.v4 = true;
      std::memcpy(ip.bytes.data(), &reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr, 4);
    } else if (ai->ai_family == AF_INET6) {
      std::memcpy(ip.bytes.data(), &reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr, 16);
    } else {
      continue;
    }
    found.push_back(ip);
  }
  if (res) freeaddrinfo(res);
  std::lock_guard lock(lookup->mu);
  lookup->finished = true;
  lookup->code = code;
  lookup->systemCode = systemCode;
  lookup->addresses = std::move(found);
  lookup->cv.notify_all();
}

}  // namespace

Result<std::vector<app::IpAddress>> resolveHost(const Context::Ptr& ctx, const std::string& host,
                                                std::chrono::milliseconds limit) {
  // A NUL would cut the name short at c_str(), so a different host than the one given would be
  // resolved.
  if (host.find('\0') != std::string::npos) return Error("域名里有空字符");
  auto lookup = std::make_shared<Lookup>();
  // getaddrinfo cannot be interrupted: a look-up past the limit finishes on its own thread.
  std::thread([lookup, host] { runLookup(lookup, host); }).detach();
  auto limited = Context::withTimeout(ctx, limit);
  std::unique_lock lock(lookup->mu);
  if (!limited->wait(lock, lookup->cv, [&] { return lookup->finished; })) {
    // Tells the caller's own cancellation apart from the look-up's time limit.
    if (ctx->done()) return ctx->err();
    return Error("解析超时");
  }
  if (lookup->code != 0)
    return Error(lookup->code == EAI_SYSTEM ? errnoText(lookup->systemCode) : gai_strerror(lookup->code));
  return lookup->addresses;
}

}  // namespace tavo::encoder
