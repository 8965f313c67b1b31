#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

namespace tavo::process {

// The process groups of every live child, so the program can kill them all on its way out.
class ProcessRegistry {
 public:
  // The registry every runner uses.
  static ProcessRegistry& global();

  // Records a child's group; the runner calls this right after the fork.
  void add(pid_t group);
  // Forgets a group; the runner calls this before reaping its leader, so a killed group number
  // is never one the system could have handed out again.
  void remove(pid_t group);
  // Sends SIGKILL to every recorded group.
  void killAll();
  // Waits until no child is recorded or the timeout passes; true when none is left.
  bool waitIdle(std::chrono::steady_clock::duration timeout);
  std::size_t size() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable idle_;
  std::set<pid_t> groups_;
};

}  // namespace tavo::process
