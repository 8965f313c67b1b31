#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/platform/base/error.h"

namespace tavo::transcode {

// ffmpeg and ffprobe read a local file that the job hands them (the source, the watermark image)
// as that one file: over the "file" protocol only, and only with a demuxer that reads nothing
// else. A playlist or manifest (hls, dash), a concat list, an image-sequence pattern, a format
// with companion files, a stream description, a filter graph or a device would make them open
// other files of the computer or connections; such an input fails before its demuxer starts.

// The input options that go before the source's "-i" (or before ffprobe's file).
std::vector<std::string> localInputOptions();
// Those options followed by "-i" and `path`: the source as an input of ffmpeg.
std::vector<std::string> localInput(const std::string& path);
// The watermark image as an input of ffmpeg: a picture, nothing else.
std::vector<std::string> imageInput(const std::string& path);

// A package's own HLS playlist read back from its folder (a check that the package plays): the
// playlist through the hls demuxer only, its segments as MPEG-TS or fMP4, over "file" and
// "crypto" (the AES-128 key) only. The playlist must first pass checkPackagePlaylist.
std::vector<std::string> packageInput(const std::string& playlist);
// Every name a playlist refers to, as ffmpeg reads it: segment (or variant) lines and the URI
// attributes of its tags (keys, initialisation segments, renditions).
std::vector<std::string_view> playlistReferences(std::string_view playlist);
// Refuses a playlist that names anything but a file of its own folder: every segment, key and
// initialisation segment a plain file name (no folder part, no scheme).
Error checkPackagePlaylist(std::string_view playlist);

// Whether the demuxer (a name as ffmpeg lists it, "mov,mp4,m4a,3gp,3g2,mj2" matching by any of
// its names) may read a local input; and whether it is one known to open further files.
bool readsOneFile(std::string_view demuxer);
bool opensFurtherFiles(std::string_view demuxer);
// Whether the demuxer reads still pictures: ffmpeg takes a photo for a one-frame video.
bool readsStillPictures(std::string_view demuxer);
// Whether `path` is an image-sequence pattern ("shot%03d.jpg"), which image2 reads as the
// numbered pictures beside it.
bool namesImageSequence(std::string_view path);

// The payload of a refused input: the format ffmpeg detected ("hls").
struct RefusedFormat {
  std::string Name;
};

// The format whose input ffmpeg or ffprobe refused, read from its error output; none when the
// output shows no such refusal.
std::optional<std::string> refusedFormatName(std::string_view output);

// The ready Chinese text of that refusal, with a RefusedFormat payload. Given the input's
// `path`, image2 on a name that is no sequence pattern is refused as the picture it is.
Error refusal(const std::string& format, std::string_view path = {});
// The refusal of a still picture handed over as a video, with a RefusedFormat payload.
Error pictureRefusal(const std::string& format);

inline constexpr const char* kPictureRefusal = "这个文件是图片，不是视频";

}  // namespace tavo::transcode
