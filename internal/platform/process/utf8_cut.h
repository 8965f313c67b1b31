#pragma once

#include <string_view>

namespace tavo::process {

// `s` without the continuation bytes at its front that a cut left there (at most three).
inline std::string_view utf8Start(std::string_view s) {
  for (int i = 0; i < 3 && !s.empty() && (static_cast<unsigned char>(s.front()) & 0xC0) == 0x80; ++i)
    s.remove_prefix(1);
  return s;
}

}  // namespace tavo::process
