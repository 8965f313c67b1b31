/*
 * Collects the user's home folders from HOME and from the password entry of the effective user.
 * Each is resolved through realpath and paired with the flags of the mount it lies on, so a later
 * bind remount can repeat them.
 */
#include "internal/platform/process/home_folders.h"

#include <pwd.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tavo::process {
namespace {

// Maps statvfs ST_* flags to their MS_* mount counterparts; a failed statvfs yields 0, no flags at
// all.
unsigned long mountFlagsOf(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return 0;
  unsigned long flags = 0;
  const std::pair<unsigned long, unsigned long> pairs[] = {
      {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
      {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
  for (const auto& [st_flag, ms_flag] : pairs)
    if (st.f_flag & st_flag) flags |= ms_flag;
  return flags;
}

}  // namespace

std::vector<HomeFolder> homeFolders() {
  std::vector<std::string> named;
  if (const char* home = std::getenv("HOME")) named.emplace_back(home);
  // Holds getpwuid_r's strings; when it is too small the call fails and only HOME is used.
  std::vector<char> buf(16384);
  passwd pw{}, *found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    named.emplace_back(found->pw_dir);
  std::vector<HomeFolder> out;
  for (const std::string& name : named) {
    char resolved[PATH_MAX];
    // Resolving first lets a symlinked HOME and the password entry count as one folder when both
    // lead to the same place.
    if (name.empty() || !::realpath(name.c_str(), resolved)) continue;
    const std::string path = resolved;
    // Duplicates are found by resolved path, so HOME, named first, keeps its place ahead of the
    // password entry.
    if (path == "/" ||
        std::any_of(out.begin(), out.end(), [&](const HomeFolder& f) { return f.path == path; }))
      continue;
    out.push_back({path, mountFlagsOf(path)});
  }
  return out;
}

}  // namespace tavo::process
