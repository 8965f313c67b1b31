#pragma once

#include <string_view>

namespace tavo::encoder {

// A reply body with surrounding ASCII white space removed, for error texts.
inline std::string_view trimReply(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace tavo::encoder
