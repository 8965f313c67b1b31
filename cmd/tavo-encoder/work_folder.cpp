/*
 * Chooses and checks the encoder's scratch folder. defaultWorkDir picks a location from the
 * environment. ensurePrivateFolder creates that folder when it is missing and then accepts it only
 * if it is a real directory owned by the effective user.
 */
#include "cmd/tavo-encoder/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "internal/platform/base/environment.h"
#include "internal/platform/base/errno_error.h"

namespace tavo::cmd {
namespace {

// errno is taken before the text is built, as building it may allocate.
Error folderError(const char* what, const std::string& path, int code) {
  return Error(what + path + "（" + errnoText(code) + "）");
}

}  // namespace

std::string defaultWorkDir() {
  namespace fs = std::filesystem;
  // An empty TMPDIR counts as unset; for example, TMPDIR=/t gives /t/tavo-encoder.
  if (std::string tmp = env("TMPDIR"); !tmp.empty()) return (fs::path(tmp) / "tavo-encoder").string();
  // Only an absolute XDG_CACHE_HOME is used; a relative one falls through to HOME.
  if (std::string cache = env("XDG_CACHE_HOME"); !cache.empty() && cache.front() == '/')
    return (fs::path(cache) / "tavo-encoder").string();
  if (std::string home = env("HOME"); !home.empty())
    return (fs::path(home) / ".cache" / "tavo-encoder").string();
  // Last resort with no HOME: a per-uid name, so uid 1000 gives /tmp/tavo-encoder-1000.
  return "/tmp/tavo-encoder-" + std::to_string(getuid());
}

Error ensurePrivateFolder(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link, so the link itself is seen and refused below.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return folderError("临时目录不能用：", path, errno);
    std::error_code ec;
    // Parents are made on a best-effort basis; if that fails, mkdir reports the error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // EEXIST is tolerated because something may create the path after the first lstat; the second
    // lstat then checks whatever is actually there.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return folderError("无法创建临时目录：", path, errno);
    if (lstat(path.c_str(), &st) != 0) return folderError("无法创建临时目录：", path, errno);
  }
  if (S_ISLNK(st.st_mode)) return Error("临时目录是符号链接，不安全，已拒绝使用：" + path);
  if (!S_ISDIR(st.st_mode)) return Error("临时目录不是文件夹：" + path);
  if (st.st_uid != geteuid()) return Error("临时目录不属于当前用户，不安全，已拒绝使用：" + path);
  return {};
}

}  // namespace tavo::cmd
