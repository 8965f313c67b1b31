#pragma once

#include <cstdint>
#include <string>

namespace tavo::encoder {

// What a job keeps in its folder's state.json so a later start can resume it.
struct jobState {
  std::string Fingerprint;
  std::string KeyHex;
  // "", "transcoding" (a key was made) or "encoded" (the package is complete): the contract's
  // resume_phase, as the "resume" event reports it.
  std::string Phase;
  std::string VID;
  std::string SrcPath;
  std::string Title;
  // Always 0; written, never read.
  std::int64_t SrcSize = 0;

  template <class F>
  void fields(F& f) {
    f("fingerprint", Fingerprint);
    f("key_hex", KeyHex);
    f("phase", Phase);
    f("vid", VID);
    f("src_path", SrcPath);
    f("title", Title);
    f("src_size", SrcSize);
  }

  // Writes state.json.tmp (0600) and moves it over state.json; a failure leaves the old file.
  void save(const std::string& jobDir) const;
};

// The saved state when it reads and carries `fingerprint`; otherwise a fresh one holding it.
jobState loadState(const std::string& jobDir, const std::string& fingerprint);

}  // namespace tavo::encoder
