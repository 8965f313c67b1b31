#include "internal/platform/process/start_error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tavo::process {
namespace {

std::string describe(int code) {
  switch (code) {
    case ENOENT:
      return "文件不存在";
    case EACCES:
      return "没有权限";
    case ENOEXEC:
      return "不是可以执行的程序格式";
    case ENOTDIR:
      return "路径中有一部分不是文件夹";
    case EISDIR:
      return "这是一个文件夹";
    case ELOOP:
      return "符号链接层数太多";
    case ENAMETOOLONG:
      return "路径太长";
    case E2BIG:
      return "参数太长";
    case ENOMEM:
      return "内存不足";
    case EAGAIN:
      return "进程数已达上限";
    case EMFILE:
    case ENFILE:
      return "打开的文件太多";
    case ETXTBSY:
      return "程序文件正被写入";
    default:
      return std::strerror(code) + (" (errno " + std::to_string(code) + ")");
  }
}

}  // namespace

Error StartError::make(std::string_view program, int code, std::string_view dir) {
  const auto slash = program.rfind('/');
  const std::string name(slash == std::string_view::npos ? program : program.substr(slash + 1));
  std::string msg = "无法启动 " + name + "：";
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

}  // namespace tavo::process
