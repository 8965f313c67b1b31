#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "internal/app/ip_address.h"
#include "internal/platform/base/result.h"
#include "internal/platform/base/unique_fd.h"

namespace tavo::encoder {

// A forward proxy on 127.0.0.1 for the outside programs of a public-only fetch (ffmpeg, ffprobe,
// yt-dlp), which connect by themselves: plain HTTP requests and CONNECT tunnels, each upstream
// name resolved here and refused unless every address passes the check; the checked address is
// the one connected to.
class FilteringProxy {
 public:
  using AddressCheck = std::function<bool(const app::IpAddress&)>;

  // Listens on a free port of 127.0.0.1; `allowed` defaults to the public-address rule.
  static Result<std::unique_ptr<FilteringProxy>> start(AddressCheck allowed = {});
  // Stops listening, ends every open connection and waits for them.
  ~FilteringProxy();
  FilteringProxy(const FilteringProxy&) = delete;
  FilteringProxy& operator=(const FilteringProxy&) = delete;

  // "http://127.0.0.1:<port>", the value of -http_proxy and --proxy.
  std::string url() const;

 private:
  FilteringProxy(UniqueFd listenFd, int port, UniqueFd stopRead, UniqueFd stopWrite, AddressCheck allowed);
  void acceptLoop();
  void serve(int client);
  // Connects to host:port when every address of the host passes; on refusal writes the reply
  // and returns no descriptor.
  UniqueFd connectChecked(int client, const std::string& host, const std::string& port);
  void relay(int a, int b);

  UniqueFd listenFd_;
  int port_;
  UniqueFd stopRead_;
  UniqueFd stopWrite_;
  AddressCheck allowed_;
  std::mutex mu_;
  std::list<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace tavo::encoder
