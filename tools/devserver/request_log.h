#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavo::devserver {

// One request as the stand-in saw it (the query string, which holds signatures, is left out).
struct LoggedRequest {
  std::string Listener;  // "api" or "storage"
  std::string Method;
  std::string Path;
  int Status = 0;          // 0: the connection was closed unanswered
  std::int64_t Bytes = 0;  // request body bytes read
  std::string Fault;       // the fault action it met, if any
  std::string Auth;        // "session", "api_key" or "" (credentials seen, never their values)

  template <class F>
  void fields(F& f) {
    f("listener", Listener);
    f("method", Method);
    f("path", Path);
    f("status", Status);
    f("bytes", Bytes);
    f("fault", Fault);
    f("auth", Auth);
  }
};

// The requests seen so far, in arrival order of their answers.
class RequestLog {
 public:
  void add(LoggedRequest entry);
  void clear();
  std::vector<LoggedRequest> list() const;
  // How many requests of this method reached this exact path.
  int count(const std::string& method, const std::string& path) const;

 private:
  mutable std::mutex mu_;
  std::vector<LoggedRequest> entries_;
};

}  // namespace tavo::devserver
