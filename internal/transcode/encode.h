#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/app/profile.h"
#include "internal/app/variant.h"
#include "internal/config/transcode.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/json/record.h"
#include "internal/transcode/hls_multi.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/watermark.h"

namespace tavo::transcode {

// The options of one encode.
struct EncodeOptions {
  config::Transcode Transcode;  // the job's effective settings, before the profile
  app::Profile Profile;
  std::optional<transcode::Watermark> Watermark;
  // The content key saved by an earlier run (32 hex characters); set, it makes this a resume.
  std::string KeyHex;
  // The outputs are complete; honoured only with KeyHex.
  bool SkipEncode = false;
  // Receives a fresh key's hex form before anything is encoded.
  std::function<void(const std::string&)> OnKey;
  // Receives the segments kept per rendition when a resume encodes again (0: started afresh).
  std::function<void(int64_t)> OnResume;
  // The source's probe when the caller already took one of the unchanged file; else probed here.
  std::optional<Probe> SourceProbe;
};

// One file of the package to upload.
struct File {
  std::string Path;  // relative to the output folder, "/" between parts
  int64_t Size = 0;

  template <class F>
  void fields(F& f) {
    f("path", Path);
    f("size", Size);
  }
};

// The encoded package.
struct EncodeResult {
  std::string Dir;
  std::vector<File> Files;
  std::vector<app::Variant> Variants;
  std::string KeyHex;
  int64_t SegCount = 0;
  int64_t StorageBytes = 0;
  std::string Thumbs;  // JSON of the sprite plan; empty without sheets
  double StartTime = -1;
  bool HDR = false;
  double Duration = 0;  // what the package holds, never more than the source promised
  int64_t Width = 0;
  int64_t Height = 0;
};

// Turns a source into an encrypted HLS package in `outDir` and describes it for the server. A
// source read only in part fails with an IncompleteSource error (whole_source.h).
Result<EncodeResult> Encode(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
                            const Progress& progress, const EncodeOptions& options);

inline constexpr const char* kBadResumeKey = "续转用的密钥不对";
// An encode that failed for want of room where its package goes.
inline constexpr const char* kDiskFull = "工作文件夹所在的磁盘空间不足，请清理出一些空间后重试";

}  // namespace tavo::transcode
