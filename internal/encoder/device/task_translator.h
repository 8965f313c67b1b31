#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "internal/encoder/device/agent_core.h"

namespace tavo::encoder {

// The event sink of one task's job: "stage" and "progress" become reports and "rtask" lines,
// "title" and "encoded" are kept, everything else is dropped. Safe to call from any worker.
class TaskTranslator {
 public:
  TaskTranslator(AgentCore& core, app::DeviceTask task, int64_t srcBytes);

  void operator()(const Event& e);
  Emit sink() {
    return [this](const Event& e) { (*this)(e); };
  }

  // The task as it stands now (its title may have been filled in).
  app::DeviceTask task() const;
  int64_t storedBytes() const;
  double duration() const;

 private:
  void progress(const Event& e);

  AgentCore& core_;
  const int64_t src_bytes_;
  mutable std::mutex mu_;
  app::DeviceTask task_;
  int64_t stored_bytes_ = 0;
  double duration_ = 0;
  std::chrono::steady_clock::time_point last_line_{};
  double last_p_ = 0;
};

}  // namespace tavo::encoder
