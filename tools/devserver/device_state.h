#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavo::devserver {

// A source file the stand-in offers at /api/device/source/<vid>, with faults for its next replies.
struct DeviceSource {
  std::string Path;
  // The next `Cuts` replies end the connection after this many body bytes (0: never).
  std::int64_t CutAfter = 0;
  int Cuts = 0;
  // The next replies that answer a range request with the whole file (200).
  int IgnoreRange = 0;
  // The next range replies that name a start one byte past the one asked for.
  int WrongStart = 0;
  // The next `Stalls` replies go silent after CutAfter body bytes until the source is asked for
  // again (at most 30 s), instead of ending the connection.
  int Stalls = 0;

  template <class F>
  void fields(F& f) {
    f("path", Path);
    f("cut_after", CutAfter);
    f("cuts", Cuts);
    f("ignore_range", IgnoreRange);
    f("wrong_start", WrongStart);
    f("stalls", Stalls);
  }
};

// One preview answer the stand-in received.
struct ReceivedPreview {
  std::string Device;
  std::string File;
  std::string Error;
  std::int64_t Bytes = 0;
  // The first bytes of the body, enough to recognise an MP4.
  std::string Head;
};

// The stand-in's side of remote transcoding devices: what tests queue for them, what their
// heartbeats said, and the previews they sent. Safe from every handler thread.
class DeviceBoard {
 public:
  // Control side. An empty device id means "whichever device beats first".
  void queueTask(std::string device, nlohmann::ordered_json task);
  // Several at once, so one heartbeat hands them all over.
  void queueTasks(const std::string& device, std::vector<nlohmann::ordered_json> tasks);
  void queuePreview(std::string device, std::string path);
  void setDisabled(bool disabled);
  void setResolve(std::string taskID, std::string url, std::string title);
  void addSource(std::string vid, DeviceSource source);

  // API side.
  bool disabled() const;
  // Records a heartbeat and hands over what waits for the device.
  nlohmann::ordered_json heartbeat(const std::string& device, const nlohmann::ordered_json& body);
  bool pending(const std::string& device) const;
  std::optional<std::pair<std::string, std::string>> resolve(const std::string& taskID) const;
  // The source and the fault its reply meets (used up by this call).
  struct SourceReply {
    std::string Path;
    std::int64_t CutAfter = 0;
    bool IgnoreRange = false;
    bool WrongStart = false;
    bool Stall = false;
    // Counts the requests for this source; a stalled reply ends once it moves on.
    std::shared_ptr<std::atomic<int>> Asked;
  };
  std::optional<SourceReply> source(const std::string& vid, bool ranged);
  void addPreview(ReceivedPreview preview);

  // Everything known, for GET /dev/device and tests.
  nlohmann::ordered_json describe() const;
  std::vector<ReceivedPreview> previews() const;
  // The last heartbeat body of a device (null when none came).
  nlohmann::ordered_json lastBeat(const std::string& device) const;
  int beats(const std::string& device) const;

 private:
  struct Waiting {
    std::string device;
    nlohmann::ordered_json item;
  };
  static bool mine(const Waiting& w, const std::string& device) {
    return w.device.empty() || w.device == device;
  }

  mutable std::mutex mu_;
  bool disabled_ = false;
  std::vector<Waiting> tasks_;
  std::vector<Waiting> preview_requests_;
  std::map<std::string, std::pair<std::string, std::string>> resolve_;
  std::map<std::string, DeviceSource> sources_;
  std::map<std::string, std::shared_ptr<std::atomic<int>>> asked_;
  std::vector<ReceivedPreview> previews_;
  std::map<std::string, nlohmann::ordered_json> last_beat_;
  std::map<std::string, int> beats_;
  // The latest report of every task, as heartbeats carried them.
  std::map<std::string, nlohmann::ordered_json> reports_;
};

}  // namespace tavo::devserver
