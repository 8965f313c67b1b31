/*
 * Runs each folder scan on a detached thread that holds its own copies of the shared state and
 * watcher, so it may outlive the caller and the FolderScan. The caller waits at most wait_, then
 * gets the list the last finished scan left.
 */
#include "internal/encoder/device/folder_scan.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tavo::encoder {

struct FolderScan::State {
  std::mutex mu;
  std::condition_variable cv;
  bool scanning = false;
  std::vector<app::DeviceFile> lastFiles;
  // Bumped by every finished scan, so a waiter knows its own scan has ended.
  uint64_t finished = 0;
};

FolderScan::FolderScan(std::shared_ptr<DirWatcher> dw, std::chrono::milliseconds wait)
    : dw_(std::move(dw)), wait_(wait), state_(std::make_shared<State>()) {}

std::vector<app::DeviceFile> FolderScan::scan(DirWatcher::Time t) {
  std::unique_lock lock(state_->mu);
  // A scan already in flight is not joined: the caller gets the previous list at once, which is
  // empty before any scan has finished.
  if (state_->scanning) return state_->lastFiles;
  state_->scanning = true;
  const uint64_t mine = state_->finished + 1;
  std::thread([state = state_, dw = dw_, t] {
    auto listed = dw->Scan(t);
    std::vector<app::DeviceFile> files;
    if (listed.ok()) files = std::move(*listed);
    // Scan sorts newest first, so the cut keeps the newest 2000; a failed scan leaves an empty
    // list.
    if (files.size() > kMaxListed) files.resize(kMaxListed);
    std::lock_guard done(state->mu);
    state->lastFiles = std::move(files);
    state->scanning = false;
    ++state->finished;
    state->cv.notify_all();
  }).detach();
  state_->cv.wait_for(lock, wait_, [&] { return state_->finished >= mine; });
  return state_->lastFiles;
}

}  // namespace tavo::encoder
