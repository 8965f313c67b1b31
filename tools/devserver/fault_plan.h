#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavo::devserver {

// One scripted fault: what happens to requests whose path matches.
struct Fault {
  // A request path; "*" matches any run of characters.
  std::string Path;
  // Empty: any method.
  std::string Method;
  // How many requests it hits; 0: every one until cleared.
  int Times = 1;
  // "fail", "drop", "delay", "stall", "close" or "unauthorized".
  std::string Action = "fail";
  int Status = 500;
  // Body of a "fail" reply; empty: {"error":"故障演练：<status>"}.
  std::string Body;
  std::int64_t DelayMs = 0;

  template <class F>
  void fields(F& f) {
    f("path", Path);
    f("method", Method);
    f("times", Times);
    f("action", Action);
    f("status", Status);
    f("body", Body);
    f("delay_ms", DelayMs);
  }
};

// The faults waiting for requests; safe to use from every handler thread.
class FaultPlan {
 public:
  void add(Fault fault);
  void clear();
  // The fault that this request meets, used up by one hit.
  std::optional<Fault> take(std::string_view method, std::string_view path);
  std::vector<Fault> list() const;

  static bool matches(std::string_view pattern, std::string_view path);

 private:
  struct Entry {
    Fault fault;
    int left;
  };
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

}  // namespace tavo::devserver
