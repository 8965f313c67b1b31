/*
 * Checks FileFingerprint against a digest built independently from the same size prefix and byte
 * ranges.
 */
#include "internal/app/file_fingerprint.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "internal/platform/base/hex.h"

namespace tavo::app {
namespace {

std::string sha256Prefix(const std::string& data) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), d, &n, EVP_sha256(), nullptr);
  return lowerHex(d, 16);
}

// Writes the size as 8 big-endian bytes, the same prefix FileFingerprint hashes first.
std::string sizePrefix(uint64_t size) {
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[7 - i] = static_cast<char>(size >> (8 * i));
  return s;
}

TEST(FileFingerprintTest, WholeUpToThreeMiBThenThreeSamples) {
  const std::string path = ::testing::TempDir() + "/fingerprint.bin";
  std::string data(3 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
  std::ofstream(path, std::ios::binary) << data;
  // A file of exactly 3 MiB is still hashed whole.
  EXPECT_EQ(*FileFingerprint(path), sha256Prefix(sizePrefix(data.size()) + data));

  // One more byte crosses the limit and switches to the start, middle and end samples.
  data += 'z';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
  const std::size_t mib = 1 << 20, n = data.size();
  const std::string sampled =
      sizePrefix(n) + data.substr(0, mib) + data.substr(n / 2 - mib / 2, mib) + data.substr(n - mib);
  EXPECT_EQ(*FileFingerprint(path), sha256Prefix(sampled));
  std::filesystem::remove(path);
  // A removed file must give an error, not a fingerprint.
  EXPECT_FALSE(FileFingerprint(path).ok());
}

}  // namespace
}  // namespace tavo::app
