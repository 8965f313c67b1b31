#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/app/device_records.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// A name that a download program is still writing: a partial-download suffix, or a video
// extension followed by a dot in the last path element (".mp4.").
bool IsTempDownload(std::string_view name);

// Lists the video files of a watched folder and tells which look finished; checks the paths the
// server names. Scans hold the lock, so two never interleave.
class DirWatcher {
 public:
  using Time = std::chrono::system_clock::time_point;

  // Entries counted in one scan before it stops.
  static constexpr int kMaxEntries = 5000;

  explicit DirWatcher(std::string root) : Root(std::move(root)) {}

  // The folder's video files and partial downloads, newest first; fails when the folder is missing.
  Result<std::vector<app::DeviceFile>> Scan(Time t);
  // The real path of a video file inside the folder, or nothing.
  std::optional<std::string> SafePath(std::string_view relative) const;

  const std::string Root;

 private:
  struct fileSeen {
    int64_t size = 0;
    int64_t mtime = 0;
    Time stableSince;
  };
  void walk(const std::string& dir, const std::string& relative, Time t, int& count,
            std::vector<app::DeviceFile>& out, std::map<std::string, fileSeen>& next);

  std::mutex mu_;
  std::map<std::string, fileSeen> seen_;
};

}  // namespace tavo::encoder
