/*
 * Every method holds mu_ for its whole body, so request threads can add entries while a test lists
 * or counts them. list returns a copy of entries_, which later adds do not change.
 */
#include "tools/devserver/request_log.h"

#include <algorithm>

namespace tavo::devserver {

void RequestLog::add(LoggedRequest entry) {
  std::lock_guard lock(mu_);
  entries_.push_back(std::move(entry));
}

void RequestLog::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

std::vector<LoggedRequest> RequestLog::list() const {
  std::lock_guard lock(mu_);
  return entries_;
}

int RequestLog::count(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mu_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LoggedRequest& e) {
    return e.Method == method && e.Path == path;
  }));
}

}  // namespace tavo::devserver
