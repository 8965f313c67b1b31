#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "internal/app/profile.h"
#include "internal/encoder/core/emit.h"

namespace tavo::encoder {

// The options of one job; the pipeline reads them and never changes the caller's copy.
struct JobOptions {
  std::string Server;
  std::string Session;
  std::string APIKey;
  std::string Input;
  std::string Title;
  int64_t CategoryID = 0;
  std::string SeriesTitle;
  int Season = 0;
  int Episode = 0;
  bool Watermark = false;
  app::Profile Profile;
  std::string WorkDir;
  std::string FFmpeg;
  std::string FFprobe;
  int Workers = 0;
  std::string Preset;
  bool NoDupCheck = false;
  bool PublicOnly = false;
  std::string ClientID;
  std::string ClientName;
  bool Force = false;
  std::string AdoptVID;
  std::string Poster;
  std::string Referer;
  std::string UserAgent;
  std::string YTDLP;
  std::shared_ptr<std::atomic<bool>> UserCancelled = std::make_shared<std::atomic<bool>>(false);
};

// The options of the device agent.
struct WatchOptions {
  JobOptions Base;
  std::string ID;
  std::string Name;
  std::string Folder;
  std::function<void(const std::string&)> Log;
  Emit OnTask;
  std::function<void(bool, const std::string&)> OnBeat;
};

// What a finished job reports.
struct JobResult {
  std::string VID;
  std::string Title;
  // The title the server's completion reply settled on; may be empty, and Title then falls back
  // to the input's base name.
  std::string ServerTitle;
};

}  // namespace tavo::encoder
