#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "internal/encoder/device/dir_watcher.h"

namespace tavo::encoder {

// The file list of one heartbeat: a scan on a thread of its own, waited for a limited time, and
// never two at once; a slow scan finishes in the background and leaves its list for later.
class FolderScan {
 public:
  // Most files a heartbeat carries (the newest).
  static constexpr std::size_t kMaxListed = 2000;

  FolderScan(std::shared_ptr<DirWatcher> dw, std::chrono::milliseconds wait);
  std::vector<app::DeviceFile> scan(DirWatcher::Time t);

 private:
  struct State;
  // dw_: the dir watcher, in the service's own short name (as in Watcher).
  std::shared_ptr<DirWatcher> dw_;
  std::chrono::milliseconds wait_;
  std::shared_ptr<State> state_;
};

}  // namespace tavo::encoder
