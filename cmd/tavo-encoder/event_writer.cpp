/*
 * Turns each event into one newline-terminated JSON line and writes it to a single file descriptor
 * under a mutex, so lines from concurrent tasks never interleave. A failed write runs the cancel
 * hook after the lock is released.
 */
#include "cmd/tavo-encoder/event_writer.h"

#include <unistd.h>

#include "internal/platform/base/write_all.h"
#include "internal/platform/json/json_writer.h"

namespace tavo::cmd {

EventWriter& EventWriter::standardOutput() {
  static EventWriter writer(STDOUT_FILENO);
  return writer;
}

std::string EventWriter::line(const encoder::Event& event) {
  auto text = json::encode(event);
  std::string out = text.ok() ? std::move(text.value()) : std::string();
  out.push_back('\n');
  return out;
}

void EventWriter::emit(const encoder::Event& event) {
  std::string data = line(event);
  std::function<void()> hook;
  {
    std::lock_guard lock(mu_);
    // A successful write returns here, so only a failed write copies and later runs the hook.
    if (writeAll(fd_, data).ok()) return;
    hook = cancel_hook_;
  }
  // Called outside the lock: cancelling may make other tasks emit.
  if (hook) hook();
}

void EventWriter::setCancelHook(std::function<void()> hook) {
  std::lock_guard lock(mu_);
  cancel_hook_ = std::move(hook);
}

}  // namespace tavo::cmd
