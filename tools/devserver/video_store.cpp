/*
 * Keeps registered videos in memory behind one mutex and tells which of a video's files have fully
 * arrived. add gives each video a random id. with edits a stored video in place under the lock,
 * while get and all return copies, so changes must go through with. packagePath checks a relative
 * file path inside a package.
 */
#include "tools/devserver/video_store.h"

#include <openssl/rand.h>

#include "internal/platform/base/hex.h"

namespace tavo::devserver {

// A file counts as missing until Received equals Size exactly. Received starts at -1, so even a
// registered zero-byte file stays missing until its arrival is recorded.
std::vector<std::string> Video::missing() const {
  std::vector<std::string> out;
  for (const auto& [path, f] : Files)
    if (f.Received != f.Size) out.push_back(path);
  return out;
}

nlohmann::ordered_json Video::describe() const {
  nlohmann::ordered_json files = nlohmann::ordered_json::object();
  for (const auto& [path, f] : Files) files[path] = {{"size", f.Size}, {"received", f.Received}};
  return {{"vid", VID},
          {"owner", Owner},
          {"title", Title},
          {"status", Status},
          {"verified", Verified},
          {"verify_error", VerifyError},
          {"poster_type", PosterType},
          {"poster_bytes", PosterBytes},
          {"missing", missing()},
          {"files", files},
          {"registration", Registration}};
}

// The id is "v" plus 16 hex digits from 8 random bytes. It is set before taking the lock, which
// guards only the map.
std::string VideoStore::add(Video video) {
  unsigned char raw[8];
  RAND_bytes(raw, sizeof raw);
  video.VID = "v" + lowerHex(raw, sizeof raw);
  std::lock_guard lock(mu_);
  std::string vid = video.VID;
  videos_[vid] = std::move(video);
  return vid;
}

// fn runs with the non-recursive mutex held, so calling back into the store from fn would
// deadlock.
bool VideoStore::with(const std::string& vid, const std::function<void(Video&)>& fn) {
  std::lock_guard lock(mu_);
  auto it = videos_.find(vid);
  if (it == videos_.end()) return false;
  fn(it->second);
  return true;
}

// Returns a copy, so changes to it never reach the store.
std::optional<Video> VideoStore::get(const std::string& vid) const {
  std::lock_guard lock(mu_);
  auto it = videos_.find(vid);
  if (it == videos_.end()) return std::nullopt;
  return it->second;
}

std::vector<Video> VideoStore::all() const {
  std::lock_guard lock(mu_);
  std::vector<Video> out;
  for (const auto& [vid, v] : videos_) out.push_back(v);
  return out;
}

// Rejects empty paths, paths over 512 bytes and absolute paths. Splitting on '/' then rejects
// empty parts from "//", "." and "..", control characters and backslashes. getline yields no empty
// last part for a trailing slash, so "a/b/" passes the loop and fails only on the final
// path.back() check. For example, "x/../y" fails on "..", and "180p/seg_000.ts" passes.
bool VideoStore::packagePath(const std::string& path) {
  if (path.empty() || path.size() > 512 || path.front() == '/') return false;
  std::istringstream parts(path);
  std::string part;
  int count = 0;
  while (std::getline(parts, part, '/')) {
    ++count;
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7f || c == '\\') return false;
  }
  return count > 0 && path.back() != '/';
}

}  // namespace tavo::devserver
