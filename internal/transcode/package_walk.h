#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"
#include "internal/transcode/early_facts.h"
#include "internal/transcode/encode.h"
#include "internal/transcode/output.h"
#include "internal/transcode/thumbs.h"

namespace tavo::transcode {

// Walks a finished output folder and fills the result: files to upload, variants, bytes.
struct PackageWalk {
  Context::Ptr ctx;
  std::string ffprobe;
  std::string outDir;
  std::string key;                    // 16 bytes
  bool audio = false;                 // the source has sound (for the codec strings)
  bool encrypt = false;               // this call encoded, so the HEVC segments are still clear
  const EarlyFacts* early = nullptr;  // first segments described while the encode ran
  std::string ffmpeg;

  // Every rendition of the plan, in order. `held` receives the seconds the package holds: the
  // shortest TS rendition from its segments' time stamps (the playlists' durations when none
  // could be measured). A copied rendition whose last picture is cut short fails with an
  // IncompleteSource error (whole_source.h).
  Error renditions(const std::vector<Output>& plan, EncodeResult& result, double* held) const;
  // The sprite sheets found, with the plan's real sheet count.
  void sheets(std::optional<Thumbs> thumbs, EncodeResult& result) const;
  void cover(EncodeResult& result) const;

 private:
  // One rendition's part of the result, with its span on the time line (-1 when unmeasured).
  struct Part {
    EncodeResult result;
    double span = -1;
    bool cutPicture = false;
  };
  Error rendition(const Output& o, Part& part) const;
  Error list(const std::string& relative, EncodeResult& result, int64_t* size) const;
};

}  // namespace tavo::transcode
