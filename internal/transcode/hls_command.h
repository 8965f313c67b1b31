#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/config/transcode.h"
#include "internal/platform/base/result.h"
#include "internal/transcode/output.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/thumbs.h"
#include "internal/transcode/watermark.h"

namespace tavo::transcode {

// The command line of the one ffmpeg run that writes every rendition. It runs in OutDir: ffmpeg
// reads "%" in an output path as a template and the hls muxer has no escape for it, so output
// patterns are relative ("./720p/%05d.ts") and output names hold no "%".
struct HLSCommand {
  std::string Input;   // the source, absolute
  std::string OutDir;  // absolute
  Probe Media;         // the source's probe
  std::vector<Output> Plan;
  std::optional<Watermark> Overlay;
  // The sprite plan when the sheets are made in this run.
  std::optional<Thumbs> Sprites;
  config::Transcode Settings;
  int64_t Kept = 0;
  // Per output of a continued run, where its time line starts (seconds): the kept segments'
  // own continuation, which an encoder's start delay moves off Kept × HLSTime.
  std::vector<double> Starts;
  // The HDR-to-SDR chain (used for an HDR source only).
  std::string HDRChain;
  // Where ffmpeg writes a line per encoded frame (-vstats_file); empty for none.
  std::string FrameStats;

  // The arguments after the program name; refuses an H.264 output without any CRF.
  Result<std::vector<std::string>> args() const;
  // The -filter_complex graph; empty when nothing is filtered.
  std::string filterGraph() const;
  // The folder of an output.
  std::string folder(const Output& o) const { return OutDir + "/" + o.Name; }
  std::string keyInfoPath() const { return OutDir + "/enc.keyinfo"; }
  std::string keyPath() const { return OutDir + "/enc.key"; }
  std::string thumbsDir() const { return OutDir + "/thumbs"; }
  std::string frameStatsPath() const { return OutDir + "/frames.vstats"; }
  // Where a continued run starts reading the source (seconds): after the kept segments.
  double seek() const { return static_cast<double>(Kept) * static_cast<double>(Settings.HLSTime); }

 private:
  Error outputArgs(std::size_t k, std::vector<std::string>& args) const;
};

}  // namespace tavo::transcode
