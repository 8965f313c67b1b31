/*
 * Makes fresh 16-byte content keys with OpenSSL's RAND_bytes and turns hex text back into bytes,
 * two characters per byte.
 */
#include "internal/transcode/content_key.h"

#include <openssl/rand.h>

#include "internal/platform/base/hex.h"

namespace tavo::transcode {
namespace {

// -1 marks a character that is not a hex digit, and the caller rejects it.
int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<ContentKey> NewKey() {
  unsigned char buf[16];
  if (RAND_bytes(buf, sizeof buf) != 1) return Error("生成密钥失败: 系统随机数不可用");
  ContentKey k;
  k.Bytes.assign(reinterpret_cast<const char*>(buf), sizeof buf);
  k.Hex = lowerHex(k.Bytes);
  return k;
}

Result<std::string> hexDecode(std::string_view hex) {
  if (hex.size() % 2) return Error("十六进制长度不对");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return Error("十六进制里有非法字符");
    // Each pair gives one byte; for example "4f" is 4*16+15 = 79. An empty input yields an empty
    // string, not an error.
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace tavo::transcode
