/*
 * Small POSIX file helpers. readFile reads a whole file into a string, and writeFile replaces a
 * file by unlinking it and creating it afresh with an exact mode. makeFolder creates each missing
 * level of a path. Every failure becomes an Error that names the path and gives the strerror text.
 */
#include "internal/transcode/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tavo::transcode {
namespace {

Error sysError(const char* what, const std::string& path, int code) {
  return Error(std::string(what) + " " + path + ": " + std::strerror(code));
}

}  // namespace

Result<std::string> readFile(const std::string& path, std::size_t spare) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("读取文件失败", path, errno);
  struct stat st {};
  // The fstat size only sizes the reserve. A file that reports 0, or grows while it is read, is
  // still read to its end.
  std::size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string data;
  data.reserve(expected + spare);
  std::size_t have = 0;
  for (;;) {
    // Read straight into the string, growing it when the file is larger than it said.
    if (data.size() - have < (1 << 16)) data.resize(std::max(data.size() * 2, have + (1 << 16)));
    const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return sysError("读取文件失败", path, code);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(have);
  return data;
}

Error writeFile(const std::string& path, std::string_view data, mode_t mode) {
  // Unlinking first means a symlink or hard link at the path is replaced rather than written
  // through; O_EXCL with O_NOFOLLOW then fails if anything appears there in between.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return sysError("写入文件失败", path, errno);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return sysError("写入文件失败", path, errno);
  Error err;
  // fchmod sets the exact mode, since the umask may have stripped bits from the one given to open.
  if (::fchmod(fd, mode) != 0) err = sysError("写入文件失败", path, errno);
  std::size_t done = 0;
  while (err.ok() && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      err = sysError("写入文件失败", path, errno);
    else
      done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && err.ok()) err = sysError("写入文件失败", path, errno);
  return err;
}

Error makeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  std::filesystem::path built;
  for (const auto& part : p) {
    built /= part;
    // Only folders this call creates are chmodded, to undo the umask; existing folders keep their
    // modes.
    if (::mkdir(built.c_str(), 0755) == 0) {
      ::chmod(built.c_str(), 0755);
    } else if (errno != EEXIST) {
      return sysError("创建文件夹失败", built.string(), errno);
    }
  }
  struct stat st {};
  // mkdir also gives EEXIST when a plain file sits at the path; this stat turns that case into
  // ENOTDIR.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return sysError("创建文件夹失败", path, ENOTDIR);
  return {};
}

}  // namespace tavo::transcode
