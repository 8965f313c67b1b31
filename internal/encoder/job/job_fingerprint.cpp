/*
 * Derives a job's identity: the server, a key for the input, the title, the options, the settings'
 * JSON and the program version are joined into one text and hashed with SHA-256, and the first 20
 * hex characters name the job folder. A local file is keyed by its path, size and modification
 * time, so replacing or touching the file yields a new folder. A web link or a path that cannot be
 * stat'ed is keyed by its text alone.
 */
#include "internal/encoder/job/job_fingerprint.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include "internal/encoder/core/version.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/hex.h"

namespace tavo::encoder {
namespace {

// An http or https address with a host.
bool webLink(const std::string& input) {
  const std::string lower = toLowerAscii(std::string_view(input).substr(0, 8));
  std::size_t rest = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
  if (rest == 0) return false;
  // The authority runs to the first '/', '?' or '#' after the scheme, or to the end of the input.
  std::size_t end = input.find_first_of("/?#", rest);
  std::size_t len = end == std::string::npos ? std::string::npos : end - rest;
  std::string_view authority = std::string_view(input).substr(rest, len);
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && authority.front() != ':';
}

std::string inputKey(const std::string& input) {
  struct stat st {};
  if (webLink(input) || ::stat(input.c_str(), &st) != 0) return input;
  std::int64_t ns;
  // A file may carry a time past 2262, whose nanoseconds do not fit: seconds and nanoseconds apart.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(st.st_mtim.tv_sec), 1000000000, &ns) ||
      __builtin_add_overflow(ns, static_cast<std::int64_t>(st.st_mtim.tv_nsec), &ns))
    return input + "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "s" +
           std::to_string(st.st_mtim.tv_nsec);
  // A file of 1000 bytes with mtime 1.5 s gives "path|1000|1500000000".
  return input + "|" + std::to_string(st.st_size) + "|" + std::to_string(ns);
}

std::string sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // SHA-256 gives 32 bytes; len reports how many digest bytes were written.
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  return lowerHex(digest, len);
}

}  // namespace

std::string jobFingerprint(std::string_view settingsJSON, const JobOptions& o) {
  std::string text = o.Server + "\n" + inputKey(o.Input) + "\n" + o.Title + "\n" +
                     std::to_string(o.CategoryID) + "|" + o.SeriesTitle + "|" + std::to_string(o.Season) +
                     "|" + std::to_string(o.Episode) + "|" + (o.Watermark ? "true" : "false") + "|" +
                     o.Preset + "|" + app::profileJSON(o.Profile) + "\n" + std::string(settingsJSON) + "\n" +
                     kVersion;
  // 20 hex characters is the length that cleanOldJobs' name check requires after "job-".
  return sha256Hex(text).substr(0, 20);
}

std::string jobFolderName(const std::string& fingerprint) {
  return "job-" + fingerprint;
}

}  // namespace tavo::encoder
