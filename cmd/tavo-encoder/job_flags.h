#pragma once

#include <string>
#include <vector>

#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/job_options.h"
#include "internal/platform/base/error.h"
#include "internal/platform/flags/flag_set.h"

namespace tavo::cmd {

// The flags `run` and `watch` share: work folder, tools and upload workers.
struct ToolFlags {
  std::string work;
  std::string ffmpeg;
  std::string ffprobe;
  int workers = contract::kDefaultUploadWorkers;
  std::string ytdlp;

  void declareWork(flags::FlagSet& set);
  void declareTools(flags::FlagSet& set);  // -ffmpeg, -ffprobe
  void declareWorkers(flags::FlagSet& set);
  void declareYTDLP(flags::FlagSet& set);
  // Copies the values into the options: bare tool names resolved, relative tool and work
  // paths made absolute against the caller's folder, a missing yt-dlp emptied.
  void fill(encoder::JobOptions& options) const;
  // Refuses an unsafe default work folder (an explicit -work is the caller's choice).
  Error checkWorkFolder() const;
};

// The login token the caller put in the environment for `run` and `watch`; empty when unset.
std::string sessionToken();

}  // namespace tavo::cmd
