#include "internal/platform/base/errno_error.h"

#include <cstring>
#include <string>

namespace tavo {

Error errnoError(int code, std::string_view what, std::string_view subject) {
  std::string text(what);
  if (!subject.empty()) text.append(" ").append(subject);
  return Error(text + ": " + std::strerror(code));
}

}  // namespace tavo
