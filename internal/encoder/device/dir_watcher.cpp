/*
 * Walks a watched folder depth first and reports each video file and partial download, with
 * whether it looks finished by its age and by how long its size and time have stayed the same
 * across scans. That history lives in seen_, which each Scan rebuilds from scratch under the lock,
 * so a file that vanishes or lies past the entry cap loses it. SafePath separately checks a
 * server-named relative path against the folder's real location.
 */
#include "internal/encoder/device/dir_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "internal/app/video_file.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/errno_error.h"

namespace tavo::encoder {
namespace {

constexpr std::array<std::string_view, 16> kPartialSuffixes = {".baiduyun.downloading",
                                                               ".downloading",
                                                               ".crdownload",
                                                               ".part",
                                                               ".partial",
                                                               ".tmp",
                                                               ".temp",
                                                               ".!qb",
                                                               ".bc!",
                                                               ".aria2",
                                                               ".xltd",
                                                               ".td",
                                                               ".td.cfg",
                                                               ".baiduyun.p.downloading",
                                                               ".download",
                                                               ".opdownload"};

constexpr std::array<std::string_view, 14> kVideoDotted = {".mp4.",  ".mkv.", ".mov.",  ".avi.",  ".flv.",
                                                           ".wmv.",  ".ts.",  ".m4v.",  ".webm.", ".mpg.",
                                                           ".mpeg.", ".3gp.", ".rmvb.", ".rm."};

// A file counts as finished only when it is not empty, at least 30 seconds old, and either 120
// seconds old or unchanged in size and time for 30 seconds.
constexpr auto kLeastAge = std::chrono::seconds(30);
constexpr auto kTrustedAge = std::chrono::seconds(120);
constexpr auto kStableFor = std::chrono::seconds(30);

// Resolves links and dots; gives nothing when the path cannot be resolved, for example because it
// does not exist.
std::optional<std::string> realPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

// The entries of a folder in byte order of their names.
std::vector<std::string> sortedNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool IsTempDownload(std::string_view name) {
  // Lowercased first, so "A.MP4.PART" matches too; suffixes are checked against the whole name,
  // dotted extensions only in its last element, so "clip.mkv.1" is a partial download.
  std::string n = toLowerAscii(name);
  for (std::string_view s : kPartialSuffixes)
    if (n.ends_with(s)) return true;
  std::size_t slash = n.rfind('/');
  std::string_view base =
      slash == std::string::npos ? std::string_view(n) : std::string_view(n).substr(slash + 1);
  for (std::string_view v : kVideoDotted)
    if (base.find(v) != std::string_view::npos) return true;
  return false;
}

Result<std::vector<app::DeviceFile>> DirWatcher::Scan(Time t) {
  std::error_code ec;
  std::string root = std::filesystem::absolute(Root, ec).string();
  struct stat st {};
  // The root must exist as a folder, with links followed here; anything else fails the scan.
  if (ec || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errnoError(ENOENT, "open", Root);

  std::lock_guard lock(mu_);
  std::vector<app::DeviceFile> out;
  std::map<std::string, fileSeen> next;
  struct stat self {};
  // A watched folder that is itself a link is not walked, as no other link is.
  if (::lstat(root.c_str(), &self) == 0 && !S_ISLNK(self.st_mode)) {
    int count = 0;
    walk(root, "", t, count, out, next);
  }
  // Replaced even when nothing was walked, so an unwalked root forgets every history.
  seen_ = std::move(next);
  // Newest modification first; equal times keep the walk's order of sorted names.
  std::stable_sort(out.begin(), out.end(),
                   [](const app::DeviceFile& a, const app::DeviceFile& b) { return a.MTime > b.MTime; });
  return out;
}

void DirWatcher::walk(const std::string& dir, const std::string& relative, Time t, int& count,
                      std::vector<app::DeviceFile>& out, std::map<std::string, fileSeen>& next) {
  for (const std::string& name : sortedNames(dir)) {
    // Checked before and after counting, so once one entry passes kMaxEntries every level of the
    // recursion returns without handling it; hidden names, links and failed lstat calls are never
    // counted.
    if (count > kMaxEntries) return;
    if (name.front() == '.') continue;
    std::string path = dir + "/" + name;
    std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if (++count > kMaxEntries) return;
    if (S_ISDIR(st.st_mode)) {
      walk(path, rel, t, count, out, next);
      continue;
    }
    bool partial = IsTempDownload(name);
    if ((!partial && !app::IsVideoFile(name)) || !S_ISREG(st.st_mode)) continue;

    fileSeen now{st.st_size, st.st_mtim.tv_sec, t};
    // The earlier stableSince survives only when both size and time match the last scan; otherwise
    // the clock restarts at t.
    if (auto it = seen_.find(rel);
        it != seen_.end() && it->second.size == now.size && it->second.mtime == now.mtime)
      now.stableSince = it->second.stableSince;
    next[rel] = now;

    bool ready = false;
    if (!partial) {
      auto age = t - std::chrono::system_clock::time_point(std::chrono::seconds(now.mtime));
      // Example: a file modified 60 s ago and first seen now is not ready; seen again 30 s later
      // with the same size and time, it is 90 s old and stable for 30 s, so it is ready.
      ready = now.size > 0 && age >= kLeastAge && (age >= kTrustedAge || t - now.stableSince >= kStableFor);
    }
    // Partial downloads are listed too, never ready.
    out.push_back(app::DeviceFile{rel, now.size, 0, ready, now.mtime});
  }
}

std::optional<std::string> DirWatcher::SafePath(std::string_view r) const {
  // Rejects, before touching the disk, empty or NUL-carrying paths, absolute ones, drive-letter
  // ones like "C:x", and any "..", even one inside a name.
  if (r.empty() || r.find('\0') != std::string_view::npos || r.front() == '/' || r.front() == '\\' ||
      r.find("..") != std::string_view::npos || (r.size() >= 2 && r[1] == ':'))
    return std::nullopt;
  std::error_code ec;
  std::string root = std::filesystem::absolute(Root, ec).string();
  if (ec) return std::nullopt;
  auto realRoot = realPath(root);
  auto real = realPath(root + "/" + std::string(r));
  if (!realRoot || !real) return std::nullopt;
  // A root of "/" needs no extra separator; the length test turns away the root itself.
  std::string prefix = *realRoot == "/" ? "/" : *realRoot + "/";
  if (!real->starts_with(prefix) || real->size() == prefix.size()) return std::nullopt;
  struct stat st {};
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !app::IsVideoFile(*real))
    return std::nullopt;
  return real;
}

}  // namespace tavo::encoder
