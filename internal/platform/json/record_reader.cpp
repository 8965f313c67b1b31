/*
 * Builds the record reader's error texts, naming the value's path when there is one and using a
 * pathless message at the top level.
 */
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

}  // namespace tavo::json
