/*
 * Implements DeviceBoard with one mutex over all its queues and maps, so control routes,
 * heartbeats and long polls on different handler threads see one consistent state. Queued items
 * carry a target device id, where an empty id matches any device; heartbeat moves every matching
 * task and preview request out, while pending only looks. source uses up one scripted fault per
 * kind per call and counts requests per source in a shared atomic that the stream reads after the
 * lock is released.
 */
#include "tools/devserver/device_state.h"

namespace tavo::devserver {

using Json = nlohmann::ordered_json;

void DeviceBoard::queueTask(std::string device, Json task) {
  std::lock_guard lock(mu_);
  tasks_.push_back({std::move(device), std::move(task)});
}

void DeviceBoard::queueTasks(const std::string& device, std::vector<Json> tasks) {
  std::lock_guard lock(mu_);
  for (Json& t : tasks) tasks_.push_back({device, std::move(t)});
}

void DeviceBoard::queuePreview(std::string device, std::string path) {
  std::lock_guard lock(mu_);
  // A preview request is carried as just the file path in a JSON string.
  preview_requests_.push_back({std::move(device), Json(std::move(path))});
}

void DeviceBoard::setDisabled(bool disabled) {
  std::lock_guard lock(mu_);
  disabled_ = disabled;
}

void DeviceBoard::setResolve(std::string taskID, std::string url, std::string title) {
  std::lock_guard lock(mu_);
  resolve_[std::move(taskID)] = {std::move(url), std::move(title)};
}

void DeviceBoard::addSource(std::string vid, DeviceSource source) {
  std::lock_guard lock(mu_);
  sources_[std::move(vid)] = std::move(source);
}

bool DeviceBoard::disabled() const {
  std::lock_guard lock(mu_);
  return disabled_;
}

Json DeviceBoard::heartbeat(const std::string& device, const Json& body) {
  std::lock_guard lock(mu_);
  // The whole body is kept. Reports are keyed by task id, a later report replaces an earlier one,
  // and reports whose id is not a string all share the key "".
  last_beat_[device] = body;
  ++beats_[device];
  if (auto it = body.find("tasks"); it != body.end() && it->is_array())
    for (const auto& r : *it)
      if (r.is_object() && r.contains("id"))
        reports_[r["id"].is_string() ? r["id"].get<std::string>() : ""] = r;
  Json tasks = Json::array();
  Json previews = Json::array();
  // Matching items leave in queue order and the rest keep their order; an item addressed to no
  // device goes to whichever device beats first.
  auto handOut = [&](std::vector<Waiting>& from, Json& to) {
    std::vector<Waiting> left;
    for (auto& w : from) {
      if (mine(w, device))
        to.push_back(std::move(w.item));
      else
        left.push_back(std::move(w));
    }
    from = std::move(left);
  };
  handOut(tasks_, tasks);
  handOut(preview_requests_, previews);
  return {{"ok", true}, {"tasks", tasks}, {"previews", previews}, {"disabled", false}};
}

bool DeviceBoard::pending(const std::string& device) const {
  std::lock_guard lock(mu_);
  for (const auto& w : tasks_)
    if (mine(w, device)) return true;
  for (const auto& w : preview_requests_)
    if (mine(w, device)) return true;
  return false;
}

std::optional<std::pair<std::string, std::string>> DeviceBoard::resolve(const std::string& taskID) const {
  std::lock_guard lock(mu_);
  auto it = resolve_.find(taskID);
  if (it == resolve_.end()) return std::nullopt;
  return it->second;
}

std::optional<DeviceBoard::SourceReply> DeviceBoard::source(const std::string& vid, bool ranged) {
  std::lock_guard lock(mu_);
  auto it = sources_.find(vid);
  if (it == sources_.end()) return std::nullopt;
  DeviceSource& s = it->second;
  SourceReply r;
  r.Path = s.Path;
  // The counter is created on the first request for a source and raised on every one after it.
  auto& asked = asked_[vid];
  if (!asked) asked = std::make_shared<std::atomic<int>>(0);
  ++*asked;
  r.Asked = asked;
  // Cuts are used before stalls, both with the same CutAfter: with Cuts 1 and Stalls 1 the first
  // reply is cut, the second stalls, the third is clean.
  if (s.Cuts > 0) {
    --s.Cuts;
    r.CutAfter = s.CutAfter;
  } else if (s.Stalls > 0) {
    --s.Stalls;
    r.CutAfter = s.CutAfter;
    r.Stall = true;
  }
  // Range faults apply only to ranged requests, so a plain request leaves them in place;
  // IgnoreRange is used up before WrongStart.
  if (ranged && s.IgnoreRange > 0) {
    --s.IgnoreRange;
    r.IgnoreRange = true;
  } else if (ranged && s.WrongStart > 0) {
    --s.WrongStart;
    r.WrongStart = true;
  }
  return r;
}

void DeviceBoard::addPreview(ReceivedPreview preview) {
  std::lock_guard lock(mu_);
  previews_.push_back(std::move(preview));
}

std::vector<ReceivedPreview> DeviceBoard::previews() const {
  std::lock_guard lock(mu_);
  return previews_;
}

Json DeviceBoard::lastBeat(const std::string& device) const {
  std::lock_guard lock(mu_);
  auto it = last_beat_.find(device);
  return it == last_beat_.end() ? Json(nullptr) : it->second;
}

int DeviceBoard::beats(const std::string& device) const {
  std::lock_guard lock(mu_);
  auto it = beats_.find(device);
  return it == beats_.end() ? 0 : it->second;
}

Json DeviceBoard::describe() const {
  std::lock_guard lock(mu_);
  Json devices = Json::object();
  // at() always finds the id, because heartbeat updates last_beat_ and beats_ together.
  for (const auto& [id, body] : last_beat_) devices[id] = {{"beats", beats_.at(id)}, {"last", body}};
  Json reports = Json::array();
  for (const auto& [id, r] : reports_) reports.push_back(r);
  Json previews = Json::array();
  for (const auto& p : previews_)
    previews.push_back({{"device", p.Device}, {"file", p.File}, {"error", p.Error}, {"bytes", p.Bytes}});
  return {{"disabled", disabled_},
          {"devices", devices},
          {"reports", reports},
          {"previews", previews},
          {"waiting_tasks", tasks_.size()},
          {"waiting_previews", preview_requests_.size()}};
}

}  // namespace tavo::devserver
