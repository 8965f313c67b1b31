/*
 * Collects events emitted by the uploader under a mutex and offers snapshots of them: all events,
 * those with a given "event" name, or the texts of the log events.
 */
#include "internal/encoder/testing/event_log.h"

namespace tavo::test {

encoder::Emit EventLog::sink() {
  // The sink captures this, so the log must outlive every emitter that holds it.
  return [this](const encoder::Event& e) {
    std::lock_guard lock(mu_);
    events_.push_back(e);
  };
}

std::vector<encoder::Event> EventLog::all() const {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<encoder::Event> EventLog::named(const std::string& event) const {
  std::vector<encoder::Event> out;
  // Filters a copy taken by all(), so the lock is not held while filtering.
  for (const auto& e : all())
    if (e.value("event", "") == event) out.push_back(e);
  return out;
}

std::vector<std::string> EventLog::logs() const {
  std::vector<std::string> out;
  for (const auto& e : named("log")) out.push_back(e.value("msg", ""));
  return out;
}

void EventLog::clear() {
  std::lock_guard lock(mu_);
  events_.clear();
}

}  // namespace tavo::test
