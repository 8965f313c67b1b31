/*
 * Turns the pipeline's events for one task into report-store updates and rtask lines, and keeps
 * the title, stored bytes and duration that the runner reads once the job ends. Every event is
 * handled under mu_, and so is every getter, so the runner sees a consistent task, byte count and
 * duration.
 */
#include "internal/encoder/device/task_translator.h"

#include "internal/app/contract/encoder_contract.h"

namespace tavo::encoder {
namespace {

// The smallest rise in p that earns a new line: 0.42 to 0.425 is below it, while 0.42 to 0.6 is
// above.
constexpr double kLeastStep = 0.01;

// Gives an empty string when the key is missing or not a string, so a numeric stage reads as an
// empty one.
std::string textOf(const Event& e, std::string_view key) {
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TaskTranslator::TaskTranslator(AgentCore& core, app::DeviceTask task, int64_t srcBytes)
    : core_(core), src_bytes_(srcBytes), task_(std::move(task)) {}

void TaskTranslator::operator()(const Event& e) {
  namespace ev = contract::event;
  namespace key = contract::key;
  const std::string name = textOf(e, contract::kEventKey);
  std::lock_guard lock(mu_);
  if (name == ev::kEncoded) {
    // Only an integer byte count or a numeric duration replaces the kept value; any other type
    // leaves the earlier one.
    if (auto b = e.find(key::kBytes); b != e.end() && b->is_number_integer())
      stored_bytes_ = b->get<int64_t>();
    if (auto d = e.find(key::kDuration); d != e.end() && d->is_number()) duration_ = d->get<double>();
  } else if (name == ev::kTitle) {
    // An empty title never clears one already known.
    if (std::string title = textOf(e, key::kTitle); !title.empty()) task_.Title = title;
  } else if (name == ev::kStage) {
    std::string stage = textOf(e, key::kStage);
    core_.set(task_.ID, [&](app::DeviceTaskReport& r) { r.Stage = stage; });
    // A stage change always emits a line at p 0 outside the progress throttle, and leaves the
    // throttle's state untouched.
    core_.task(contract::task_state::kRunning, {.stage = stage, .p = 0, .srcBytes = src_bytes_}, task_);
  } else if (name == ev::kProgress) {
    progress(e);
  }
}

void TaskTranslator::progress(const Event& e) {
  std::string stage = textOf(e, contract::key::kStage);
  double p = 0;
  if (auto it = e.find(contract::key::kP); it != e.end() && it->is_number()) p = it->get<double>();
  // The report store takes every progress value; only the rtask line is throttled.
  core_.set(task_.ID, [&](app::DeviceTaskReport& r) {
    r.Stage = stage;
    r.Progress = p;
  });
  auto now = std::chrono::steady_clock::now();
  if (now - last_line_ < core_.timings.taskProgressGap) return;
  // A line needs both the gap to have passed and p to have risen by kLeastStep or fallen.
  // last_line_ starts at the epoch, so the first call passes the gap, but a first p of exactly 0
  // still gives no line.
  if (!(p >= last_p_ + kLeastStep || p < last_p_)) return;
  last_line_ = now;
  last_p_ = p;
  core_.task(contract::task_state::kRunning, {.stage = stage, .p = p, .srcBytes = src_bytes_}, task_);
}

app::DeviceTask TaskTranslator::task() const {
  std::lock_guard lock(mu_);
  return task_;
}
int64_t TaskTranslator::storedBytes() const {
  std::lock_guard lock(mu_);
  return stored_bytes_;
}
double TaskTranslator::duration() const {
  std::lock_guard lock(mu_);
  return duration_;
}

}  // namespace tavo::encoder
