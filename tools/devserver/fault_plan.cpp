/*
 * Keeps scripted faults in the order they were added, under one mutex. take returns a copy of the
 * first entry whose method (empty: any) and path pattern fit, counts down its remaining hits and
 * drops it when they reach zero.
 */
#include "tools/devserver/fault_plan.h"

namespace tavo::devserver {

void FaultPlan::add(Fault fault) {
  std::lock_guard lock(mu_);
  int left = fault.Times;
  entries_.push_back({std::move(fault), left});
}

void FaultPlan::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

std::optional<Fault> FaultPlan::take(std::string_view method, std::string_view path) {
  std::lock_guard lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!it->fault.Method.empty() && it->fault.Method != method) continue;
    if (!matches(it->fault.Path, path)) continue;
    Fault hit = it->fault;
    // Times 2: the first hit leaves 1, the second removes the entry; Times 0 or less never counts
    // down, so it lasts until clear.
    if (it->left > 0 && --it->left == 0) entries_.erase(it);
    return hit;
  }
  return std::nullopt;
}

std::vector<Fault> FaultPlan::list() const {
  std::lock_guard lock(mu_);
  std::vector<Fault> out;
  for (const Entry& e : entries_) out.push_back(e.fault);
  return out;
}

// Glob with "*" only, matched by backtracking over the last star.
bool FaultPlan::matches(std::string_view pattern, std::string_view path) {
  std::size_t p = 0, s = 0, star = std::string_view::npos, mark = 0;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace tavo::devserver
