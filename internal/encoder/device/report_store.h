#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/app/device_records.h"

namespace tavo::encoder {

// The latest report of each task in order of first report; the oldest go past the capacity.
class ReportStore {
 public:
  static constexpr std::size_t kKept = 200;

  // Applies a change to a task's report, creating it with that id on first use.
  void set(const std::string& id, const std::function<void(app::DeviceTaskReport&)>& change);
  // Copies of all reports, oldest first.
  std::vector<app::DeviceTaskReport> reports() const;
  // Counts the changes so far: reports sent at one count owe the server nothing until it moves.
  std::uint64_t changes() const;
  // Every report still running becomes paused with `msg`.
  void pauseRunning(const std::string& msg);

 private:
  mutable std::mutex mu_;
  std::map<std::string, app::DeviceTaskReport> rep_;
  std::deque<std::string> ord_;
  std::uint64_t changes_ = 0;
};

}  // namespace tavo::encoder
