/*
 * Fingerprints a file's content by feeding OpenSSL's SHA-256 the file size and then either the
 * whole file or three 1 MiB samples, each read with pread at an explicit offset. The first 16
 * digest bytes are returned as lowercase hex.
 */
#include "internal/app/file_fingerprint.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/hex.h"
#include "internal/platform/base/unique_fd.h"

namespace tavo::app {
namespace {

constexpr int64_t kWhole = 3 << 20;
constexpr int64_t kSample = 1 << 20;

}  // namespace

Result<std::string> FileFingerprint(const std::string& path) {
  UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!f.valid()) return errnoError(errno, "读取文件失败", path);
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return errnoError(errno, "读取文件失败", path);
  const int64_t size = st.st_size;

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return Error("SHA-256 初始化失败");
  unsigned char sizeBytes[8];
  // The size goes in first as 8 big-endian bytes, so files whose sampled bytes match but whose
  // lengths differ still hash apart.
  for (int i = 0; i < 8; ++i)
    sizeBytes[7 - i] = static_cast<unsigned char>(static_cast<uint64_t>(size) >> (8 * i));
  EVP_DigestUpdate(md.get(), sizeBytes, 8);

  std::vector<std::pair<int64_t, int64_t>> ranges;  // offset, length
  // A file of 3 MiB + 1 byte (3145729) is sampled at offsets 0, 1048576 (3145729/2 - 524288) and
  // 2097153, 1 MiB each. An empty file adds no data, so only its size is hashed.
  if (size <= kWhole)
    ranges = {{0, size}};
  else
    ranges = {{0, kSample}, {size / 2 - kSample / 2, kSample}, {size - kSample, kSample}};
  std::vector<char> buf(1 << 16);
  for (auto [offset, length] : ranges) {
    while (length > 0) {
      const ssize_t n = ::pread(f.get(), buf.data(), std::min<int64_t>(length, buf.size()), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errnoError(errno, "读取文件失败", path);
      // A zero-length read inside a range means the file ended before the size that fstat
      // reported.
      if (n == 0) return Error("读取文件失败 " + path + ": 文件在读取时变短了");
      EVP_DigestUpdate(md.get(), buf.data(), static_cast<std::size_t>(n));
      offset += n;
      length -= n;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(md.get(), digest, &len) != 1) return Error("SHA-256 计算失败");
  return lowerHex(digest, std::min(16u, len));
}

}  // namespace tavo::app
