/*
 * Keeps task reports in a map for lookup and a deque for first-report order, both holding the same
 * ids under one lock; every change, including each report paused, bumps the change counter.
 */
#include "internal/encoder/device/report_store.h"

#include "internal/app/contract/encoder_contract.h"

namespace tavo::encoder {

void ReportStore::set(const std::string& id, const std::function<void(app::DeviceTaskReport&)>& change) {
  std::lock_guard lock(mu_);
  auto it = rep_.find(id);
  if (it == rep_.end()) {
    app::DeviceTaskReport fresh;
    fresh.ID = id;
    it = rep_.emplace(id, std::move(fresh)).first;
    ord_.push_back(id);
    // With kKept at 200, the 201st new id drops the first one's report.
    if (ord_.size() > kKept) {
      std::string oldest = std::move(ord_.front());
      ord_.pop_front();
      rep_.erase(oldest);
      // The new report is never the oldest, so `it` stays valid.
    }
  }
  change(it->second);
  // Counted even when the change alters nothing.
  ++changes_;
}

std::vector<app::DeviceTaskReport> ReportStore::reports() const {
  std::lock_guard lock(mu_);
  std::vector<app::DeviceTaskReport> out;
  out.reserve(ord_.size());
  // at() cannot throw here, as ord_ and rep_ hold the same ids.
  for (const std::string& id : ord_) out.push_back(rep_.at(id));
  return out;
}

std::uint64_t ReportStore::changes() const {
  std::lock_guard lock(mu_);
  return changes_;
}

void ReportStore::pauseRunning(const std::string& msg) {
  std::lock_guard lock(mu_);
  for (auto& [id, r] : rep_) {
    if (r.State != contract::task_state::kRunning) continue;
    r.State = contract::task_state::kPaused;
    r.Msg = msg;
    ++changes_;
  }
}

}  // namespace tavo::encoder
