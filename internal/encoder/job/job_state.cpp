/*
 * Persists a jobState as a JSON record in the job folder's state.json, writing a temporary file
 * and renaming it over the old one. Loading falls back to a fresh state that carries the
 * fingerprint when the file is missing, does not decode, or belongs to another fingerprint.
 */
#include "internal/encoder/job/job_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"
#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"

namespace tavo::encoder {

void jobState::save(const std::string& jobDir) const {
  Result<std::string> text = json::encodeRecord(*this);
  if (!text) return;
  std::string tmp = jobDir + "/state.json.tmp";
  // O_NOFOLLOW refuses a link placed at the temporary name.
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return;
  // A file left by a crash may carry another mode; the key must not be readable by others.
  bool ok = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), *text).ok() && ::fsync(fd.get()) == 0;
  // close is always called, and an error it reports also counts, since write errors may only show
  // up at close.
  ok = fd.close() == 0 && ok;
  if (!ok) return;
  (void)std::rename(tmp.c_str(), (jobDir + "/state.json").c_str());
}

jobState loadState(const std::string& jobDir, const std::string& fingerprint) {
  jobState fresh;
  fresh.Fingerprint = fingerprint;
  std::ifstream in(jobDir + "/state.json", std::ios::binary);
  if (!in) return fresh;
  std::ostringstream text;
  text << in.rdbuf();
  jobState saved;
  // A decode error or a foreign fingerprint discards the saved file.
  if (json::decodeText(text.str(), saved) || saved.Fingerprint != fingerprint) return fresh;
  return saved;
}

}  // namespace tavo::encoder
