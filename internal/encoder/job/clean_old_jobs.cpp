/*
 * Collects the work folder's entries that are named like job folders and are not the current job,
 * then removes each one that is an old real directory, holding its lock while it does so.
 * Collecting before removing means no folder is removed while the directory is still being
 * iterated. Any error, from the open scan to the removal, only skips that folder or ends the pass.
 */
#include "internal/encoder/job/clean_old_jobs.h"

#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "internal/encoder/job/job_lock.h"

namespace tavo::encoder {
namespace {

// 24 characters are "job-" plus 20 hex digits; "job-0123456789abcdef0123" passes, while an
// upper-case digit or one extra character fails.
bool ourJobName(std::string_view name) {
  if (name.size() != 24 || !name.starts_with("job-")) return false;
  for (char c : name.substr(4))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool olderThan(const std::string& path, std::chrono::seconds maxAge) {
  struct stat st {};
  // lstat does not follow links, so a link is never a directory here; an entry that cannot be read
  // counts as young and is kept.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  auto mtime = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                     std::chrono::nanoseconds(st.st_mtim.tv_nsec));
  // An mtime in the future gives a negative age and so is never old.
  return std::chrono::system_clock::now() - mtime > maxAge;
}

}  // namespace

void cleanOldJobs(const std::string& workDir, const std::string& current, std::chrono::seconds maxAge) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(workDir, ec);
  if (ec) return;
  // The current job may be named by its folder's name or its path.
  std::string currentName = fs::path(current).filename().string();
  std::vector<fs::path> candidates;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (name != currentName && ourJobName(name)) candidates.push_back(entry.path());
  }
  for (const fs::path& path : candidates) {
    if (!olderThan(path.string(), maxAge)) continue;
    // Held while removing: a process that holds the job keeps its folder.
    Result<JobLock> lock = JobLock::acquire(path.string());
    // Busy or unopenable folders are skipped; the lock lives to the end of this iteration, after
    // remove_all.
    if (!lock) continue;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

}  // namespace tavo::encoder
