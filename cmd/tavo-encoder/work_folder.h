#pragma once

#include <string>

#include "internal/platform/base/error.h"

namespace tavo::cmd {

// The default work folder: "tavo-encoder" in TMPDIR when set, else in the user's cache folder
// (never a fixed name in a shared folder that another user could create first).
std::string defaultWorkDir();

// Makes the folder with mode 0700 when it is missing; refuses a symbolic link or a folder
// owned by someone else.
Error ensurePrivateFolder(const std::string& path);

}  // namespace tavo::cmd
