#pragma once

// Whole-file reads and writes and folder creation with plain POSIX calls; errors name the path.

#include <sys/types.h>
#include <string>
#include <string_view>

#include "internal/platform/base/result.h"

namespace tavo {

// The whole content of a file, with room for `spare` more bytes.
Result<std::string> readFile(const std::string& path, std::size_t spare = 0);

// Replaces a file with `data` at exactly `mode` (the umask does not apply); a symbolic link in
// its place is removed, never followed.
Error writeFile(const std::string& path, std::string_view data, mode_t mode);

// Makes a folder and its missing parents with mode 0755; an existing folder is fine.
Error makeFolder(const std::string& path);

}  // namespace tavo
