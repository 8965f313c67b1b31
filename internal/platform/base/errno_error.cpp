/*
 * Turns errno codes into Chinese descriptions and builds errors of the form "<what> <subject>:
 * <description>". Codes without a case of their own fall back to a generic text carrying the
 * number.
 */
#include "internal/platform/base/errno_error.h"

#include <cerrno>
#include <string>

namespace tavo {

std::string errnoText(int code) {
  switch (code) {
    case ENOENT:
      return "文件不存在";
    case EACCES:
      return "没有权限";
    case EPERM:
      return "不允许这样操作";
    case EEXIST:
      return "已经存在";
    case ENOTDIR:
      return "路径中有一部分不是文件夹";
    case EISDIR:
      return "这是一个文件夹";
    case ENOTEMPTY:
      return "文件夹不是空的";
    case ENOSPC:
      return "磁盘空间不足";
    case EDQUOT:
      return "超出了磁盘配额";
    case EROFS:
      return "文件系统只读";
    case EFBIG:
      return "文件太大";
    case ENAMETOOLONG:
      return "路径太长";
    case ELOOP:
      return "符号链接层数太多";
    case EMFILE:
    // Both the per-process limit and the system-wide limit get the same text.
    case ENFILE:
      return "打开的文件太多";
    case EBUSY:
      return "正被占用";
    case ETXTBSY:
      return "程序文件正被写入";
    case EXDEV:
      return "不能跨磁盘移动";
    case EIO:
      return "读写出错";
    case ENOMEM:
      return "内存不足";
    case E2BIG:
      return "参数太长";
    case ENOEXEC:
      return "不是可以执行的程序格式";
    case EINVAL:
      return "参数不对";
    case EAGAIN:
      return "暂时做不了，请稍后再试";
    case EINTR:
      return "被中断";
    default:
      // For example, code 71 gives "系统错误（错误码 71）".
      return "系统错误（错误码 " + std::to_string(code) + "）";
  }
}

Error errnoError(int code, std::string_view what, std::string_view subject) {
  std::string text(what);
  // An empty subject adds no space, so the result is "<what>: <description>".
  if (!subject.empty()) text.append(" ").append(subject);
  return Error(text + ": " + errnoText(code));
}

}  // namespace tavo
