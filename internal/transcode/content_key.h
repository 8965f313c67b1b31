#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/result.h"

namespace tavo::transcode {

// The AES-128 content key of a package.
struct ContentKey {
  std::string Bytes;  // 16 bytes
  std::string Hex;    // 32 lower-case hex characters
};

// 16 bytes from the system's cryptographic random source.
Result<ContentKey> NewKey();

// Bytes of a hex text (either case); an error for odd lengths or other characters.
Result<std::string> hexDecode(std::string_view hex);

}  // namespace tavo::transcode
