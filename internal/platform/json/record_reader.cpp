#include "internal/platform/json/record_reader.h"

namespace tavo::json {

Error typeError(const std::string& path, std::string_view expected) {
  if (path.empty()) return Error("JSON 的类型不对，应为" + std::string(expected));
  return Error("JSON 里 " + path + " 的类型不对，应为" + std::string(expected));
}

Error rangeError(const std::string& path) {
  if (path.empty()) return Error("JSON 里的整数超出范围");
  return Error("JSON 里 " + path + " 的整数超出范围");
}

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tavo::json
