#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "internal/encoder/job/job_lock.h"
#include "internal/encoder/job/job_state.h"
#include "internal/encoder/job/pipeline.h"
#include "internal/encoder/server/client.h"
#include "internal/encoder/server/duplicate_claim.h"
#include "internal/encoder/server/server_config.h"
#include "internal/encoder/upload/uploader.h"
#include "internal/transcode/encode.h"

namespace tavo::encoder {

// One call of the pipeline: its steps in order, then the actions on the way out that the steps
// put in force (abandon the registration, release the duplicate claim, keep or remove the folder).
class JobRun {
 public:
  JobRun(Context::Ptr ctx, Emit emit, JobOptions options, PipelineTimings timings);
  Result<JobResult> run();

 private:
  Result<JobResult> steps();
  Error prepare();
  Error fetchLink();
  // The source's probe, judged once on every road (a local file, a folder or server task, a
  // download): a file that ffprobe refuses to read as itself, such as a playlist naming other
  // files of the computer, ends the job before anything reaches the server.
  Error checkSource();
  Error prepareWatermark();
  Error confirmSaved();
  Error checkDuplicate();
  Error encode();
  Error registerVideo();
  Error upload();
  Error verify();
  void poster();
  void wayOut(const Error& outcome);
  void saveState();
  Result<transcode::Probe> probeSource();

  Context::Ptr ctx_;
  Emit emit_;
  // o_: the options as the run changes them (the service's own short name); original_ as given.
  JobOptions o_;
  const JobOptions original_;
  PipelineTimings timings_;

  Client client_;
  ServerConfig config_;
  config::Transcode settings_;
  std::string base_name_;
  std::string job_dir_;
  std::optional<JobLock> lock_;
  jobState state_;
  std::optional<transcode::Watermark> watermark_;
  // A local source is probed while the settings are fetched; that probe serves the duplicate
  // check and the encode of the same file.
  std::future<Result<transcode::Probe>> probe_ahead_;
  std::optional<transcode::Probe> source_probe_;
  std::unique_ptr<DuplicateClaim> claim_;
  transcode::EncodeResult result_;
  bool new_key_ = false;
  bool skip_first_pass_ = false;
  // The saved registration that the server confirmed before the duplicate check.
  bool confirmed_ = false;
  std::string vid_;
  std::vector<uploadURL> slots_;
  std::string complete_title_;
  std::unique_ptr<uploader> uploader_;

  // Which way-out actions are in force.
  bool folder_action_ = false;
  bool release_action_ = false;
  bool abandon_action_ = false;
};

}  // namespace tavo::encoder
