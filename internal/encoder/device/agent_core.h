#pragma once

#include <string>

#include "internal/app/device_records.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/core/job_options.h"
#include "internal/encoder/device/report_store.h"
#include "internal/encoder/device/watch_timings.h"
#include "internal/encoder/server/client.h"

namespace tavo::encoder {

// What every part of the device agent shares: its options and waits, the main server client,
// the task reports, and the ways its lines leave (each callback may be missing).
struct AgentCore {
  AgentCore(WatchOptions options, WatchTimings timings);

  // Passes a text to Log.
  void logf(const std::string& text) const;
  // Emits one "rtask" line for `t` in `state` (one of contract::task_state), stamped with the time now.
  void task(std::string_view state, const TaskLineFacts& facts, const app::DeviceTask& t) const;
  void set(const std::string& id, const std::function<void(app::DeviceTaskReport&)>& change) {
    reports.set(id, change);
  }

  const WatchOptions o;
  const WatchTimings timings;
  // Server address and session of the options, no API key: resolve and source downloads.
  Client cl;
  ReportStore reports;
};

}  // namespace tavo::encoder
