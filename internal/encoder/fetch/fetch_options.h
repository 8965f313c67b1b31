#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "internal/encoder/core/emit.h"

namespace tavo::encoder {

class FilteringProxy;

// The User-Agent of link downloads when none is given.
inline constexpr const char* kDefaultUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 "
    "Safari/537.36";

// The options of one fetch, passed by value.
struct FetchOptions {
  std::string URL;
  // Sent with every request and handed to ffmpeg and yt-dlp; empty = none.
  std::string Referer;
  std::string UserAgent;
  // The folder that receives the download.
  std::string Dir;
  std::string FFmpeg;
  std::string FFprobe;
  // The yt-dlp program file; empty = not available.
  std::string YTDLP;
  tavo::encoder::Emit Emit;
  // The link came from outside the computer: public link client, outside programs filtered.
  bool PublicOnly = false;

  // The wait before attempt n+1 of a range is n times this (tests shorten it).
  std::chrono::milliseconds RetryUnit{1000};
  // Below one byte a second over this long a download attempt is broken: a request, or ffmpeg's
  // stream copy (tests shorten it).
  std::chrono::milliseconds StallWindow{60000};
  // The most memory each outside program of the fetch may write (ffmpeg, ffprobe, yt-dlp): a
  // playlist can make ffmpeg open playlists without end (tests lower it).
  std::uint64_t ChildMemory = std::uint64_t(1) << 30;
  // Set by Fetch for public-only fetches: the filtering proxy that ffmpeg and yt-dlp go through,
  // its address and the proxy itself (which also serves the way out of yt-dlp's own network).
  std::string ChildProxy;
  FilteringProxy* ChildProxyServer = nullptr;
};

// What a fetch brought: the downloaded file and a title (may be empty).
struct FetchResult {
  std::string Path;
  std::string Title;
};

}  // namespace tavo::encoder
