#include "internal/platform/process/start_error.h"

#include <cerrno>
#include <string>

#include "internal/platform/base/errno_error.h"

namespace tavo::process {
namespace {

std::string describe(int code) {
  // Within a start the limit that EAGAIN meets is the number of processes.
  return code == EAGAIN ? "进程数已达上限" : errnoText(code);
}

std::string baseName(std::string_view program) {
  const auto slash = program.rfind('/');
  return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

}  // namespace

Error StartError::make(std::string_view program, int code, std::string_view dir) {
  const auto slash = program.rfind('/');
  std::string msg = "无法启动 " + baseName(program) + "：";
  if (!dir.empty())
    msg += "无法进入工作目录 " + std::string(dir) + "（" + describe(code) + "）";
  else if (code == ENOENT && slash == std::string_view::npos)
    msg += "在 PATH 里找不到这个程序";
  else if (code == ENOENT)
    msg += "找不到程序文件 " + std::string(program);
  else if (code == EACCES)
    msg += "没有执行权限（" + std::string(program) + "）";
  else
    msg += describe(code);
  return Error::typed(std::move(msg), StartError{code});
}

Error StartError::isolationFailed(std::string_view program, int code, bool refused) {
  // No user namespace may be made: the limit of them is 0 (ENOSPC, which alone would read as a
  // full disk), or they are not allowed to this user or in this container (EPERM).
  const std::string why =
      refused && (code == ENOSPC || code == EPERM) ? "这台电脑不允许建立用户命名空间" : describe(code);
  return Error::typed("无法启动 " + baseName(program) + "：无法给它建立隔离的网络（" + why + "）",
                      StartError{code, true});
}

}  // namespace tavo::process
