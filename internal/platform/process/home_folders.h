#pragma once

#include <string>
#include <vector>

namespace tavo::process {

// A folder of the user's own, with the flags of the mount it lies on (MS_NOSUID, MS_NODEV ...):
// a read-only remount of a bind of it inside a user namespace must keep them.
struct HomeFolder {
  std::string path;
  unsigned long mountFlags = 0;
};

// The user's home folders as the environment's HOME and the password database name them, each
// resolved and named once; "/" and folders that cannot be resolved are left out.
std::vector<HomeFolder> homeFolders();

}  // namespace tavo::process
