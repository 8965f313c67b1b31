#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavo::devserver {

// One registered file and what arrived of it (-1: nothing yet).
struct StoredFile {
  std::int64_t Size = 0;
  std::int64_t Received = -1;
};

// One registered video.
struct Video {
  std::string VID;
  std::string Owner;
  std::string Title;
  std::string Fingerprint;
  std::string ClientID;
  // "uploading", "verifying" (its slots closed while the stand-in checks it), "aborted" or "complete".
  std::string Status = "uploading";
  std::map<std::string, StoredFile> Files;
  bool Verified = false;
  std::string VerifyError;
  std::string PosterType;
  std::int64_t PosterBytes = 0;
  nlohmann::ordered_json Registration;
  // The completion's variants, kept once the package is verified (for playback).
  nlohmann::ordered_json Variants;

  std::vector<std::string> missing() const;
  nlohmann::ordered_json describe() const;
};

// The registered videos and where their uploads land: <root>/<vid>/<path>.
class VideoStore {
 public:
  explicit VideoStore(std::string root) : root_(std::move(root)) {}

  std::string add(Video video);
  // Runs fn on the video under the store's lock; false when there is no such video.
  bool with(const std::string& vid, const std::function<void(Video&)>& fn);
  std::optional<Video> get(const std::string& vid) const;
  std::vector<Video> all() const;

  std::string folder(const std::string& vid) const { return root_ + "/" + vid; }
  std::string fileOnDisk(const std::string& vid, const std::string& path) const {
    return folder(vid) + "/" + path;
  }
  const std::string& root() const { return root_; }

  // A path that may name a package file: relative, "/" between plain parts, no control characters.
  static bool packagePath(const std::string& path);

 private:
  std::string root_;
  mutable std::mutex mu_;
  std::map<std::string, Video> videos_;
};

}  // namespace tavo::devserver
