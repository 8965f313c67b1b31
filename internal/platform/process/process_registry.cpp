/*
 * Tracks live child process groups under one mutex, so killAll can signal every one of them and
 * waitIdle can block until remove has emptied the set.
 */
#include "internal/platform/process/process_registry.h"

#include <signal.h>

namespace tavo::process {

ProcessRegistry& ProcessRegistry::global() {
  // Never destroyed: runners on other threads may still use it while the program exits.
  static auto* registry = new ProcessRegistry;
  return *registry;
}

void ProcessRegistry::add(pid_t group) {
  std::lock_guard lock(mu_);
  groups_.insert(group);
}

void ProcessRegistry::remove(pid_t group) {
  std::lock_guard lock(mu_);
  groups_.erase(group);
  // Waiters are woken only when the last group leaves.
  if (groups_.empty()) idle_.notify_all();
}

void ProcessRegistry::killAll() {
  std::lock_guard lock(mu_);
  // A negative pid sends the signal to the whole group, not just its leader.
  for (pid_t group : groups_) ::kill(-group, SIGKILL);
}

bool ProcessRegistry::waitIdle(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mu_);
  return idle_.wait_for(lock, timeout, [&] { return groups_.empty(); });
}

std::size_t ProcessRegistry::size() const {
  std::lock_guard lock(mu_);
  return groups_.size();
}

}  // namespace tavo::process
