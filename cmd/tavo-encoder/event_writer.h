#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "internal/encoder/core/emit.h"

namespace tavo::cmd {

// Writes events as JSON lines, one write per line under one process-wide lock;
// a failed write calls the cancel hook so the running job stops.
class EventWriter {
 public:
  explicit EventWriter(int fd) : fd_(fd) {}

  // The writer of standard output.
  static EventWriter& standardOutput();

  void emit(const encoder::Event& event);
  // Set once, before the job writes its first event.
  void setCancelHook(std::function<void()> hook);
  encoder::Emit sink() {
    return [this](const encoder::Event& e) { emit(e); };
  }

  // The line for one event: its JSON text and a newline, or only the newline when it cannot be encoded.
  static std::string line(const encoder::Event& event);

 private:
  int fd_;
  std::mutex mu_;
  std::function<void()> cancel_hook_;
};

}  // namespace tavo::cmd
