/*
 * Implements whole-file reads, mode-exact writes and recursive folder creation with POSIX calls,
 * reporting each failure through errnoError with the path.
 */
#include "internal/platform/base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"

namespace tavo {

Result<std::string> readFile(const std::string& path, std::size_t spare) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return errnoError(errno, "读取文件失败", path);
  struct stat st {};
  std::size_t expected =
      ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string data;
  data.reserve(expected + spare);
  std::size_t have = 0;
  for (;;) {
    // Read straight into the string, growing it when the file is larger than it said.
    if (data.size() - have < (1 << 16)) data.resize(std::max(data.size() * 2, have + (1 << 16)));
    const ssize_t n = ::read(fd.get(), data.data() + have, data.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errnoError(errno, "读取文件失败", path);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  data.resize(have);
  return data;
}

Error writeFile(const std::string& path, std::string_view data, mode_t mode) {
  // Removing any existing entry first lets the O_EXCL and O_NOFOLLOW open succeed without ever
  // writing through a symbolic link.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errnoError(errno, "写入文件失败", path);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) return errnoError(errno, "写入文件失败", path);
  Error err;
  // open() applies the umask to mode, so fchmod sets the exact mode.
  if (::fchmod(fd.get(), mode) != 0) err = errnoError(errno, "写入文件失败", path);
  if (err.ok())
    if (Error e = writeAll(fd.get(), data)) err = Error::wrap("写入文件失败 " + path + ": ", e);
  // The close result is still checked, but an earlier error is the one reported.
  if (fd.close() != 0 && err.ok()) err = errnoError(errno, "写入文件失败", path);
  return err;
}

Error makeFolder(const std::string& path) {
  std::filesystem::path p(path);
  std::filesystem::path built;
  for (const auto& part : p) {
    built /= part;
    if (::mkdir(built.c_str(), 0755) == 0) {
      ::chmod(built.c_str(), 0755);
    } else if (errno != EEXIST) {
      return errnoError(errno, "创建文件夹失败", built.string());
    }
  }
  struct stat st {};
  // EEXIST is also returned for an existing file, so the final check reports ENOTDIR when the path
  // is not a folder.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return errnoError(ENOTDIR, "创建文件夹失败", path);
  return {};
}

}  // namespace tavo
