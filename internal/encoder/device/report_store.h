#pragma once

#include <cstddef>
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

 private:
  mutable std::mutex mu_;
  std::map<std::string, app::DeviceTaskReport> rep_;
  std::deque<std::string> ord_;
};

}  // namespace tavo::encoder
