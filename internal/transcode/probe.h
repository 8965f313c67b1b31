#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::transcode {

// What ffprobe tells of one file.
struct Probe {
  double Duration = 0;  // seconds; 0 when unknown
  std::string VCodec;
  std::string PixFmt;
  int64_t Width = 0;  // as stored, before rotation
  int64_t Height = 0;
  int64_t Rotation = 0;  // 0 to 359
  bool HDR = false;
  bool HasAudio = false;
  int64_t VBitrate = 0;  // bit/s; 0 when unknown
  double FPS = 0;
  // The video stream's own length, which can be shorter than the container's (a longer sound
  // track); 0 when the file gives none.
  double VideoDuration = 0;
  // The container's format names ("mov,mp4,m4a,...").
  std::string Format;
  // Absolute index of the video stream when cover art comes before it; -1 when the video is
  // the file's first video stream.
  int64_t VideoIndex = -1;
  // The sample aspect ratio, the shape of one stored pixel (64:45 on a 16:9 DVD); 1:1 when the
  // file gives none or one no real video has.
  int64_t SARNum = 1;
  int64_t SARDen = 1;
  // The stream's pictures are interlaced, as its field order says (tt, bb, tb or bt) or, read by
  // ProbeFile, the flags of any frame it samples (a recording may turn interlaced after a
  // progressive start): every rendition is deinterlaced and the stream is never copied.
  bool Interlaced = false;
  // The container hides frames of the stream by its edit list (a trim without re-encoding keeps
  // them from the key frame before the cut), as ProbeFile reads the packets: decoders drop them,
  // a copy would show them, so the stream is never copied.
  bool HidesFrames = false;
  // The video stream's first time stamp, seconds; 0 when unknown.
  double VideoStart = 0;
  // The stream's base frame rate (r_frame_rate); far above FPS in a file of parts at several
  // rates, where it is the rate every part's time stamps fit, not a rate of real frames.
  double RFrameRate = 0;
  // Seconds the picture starts after the sound (0 when it does not, or either start is unknown).
  double VideoDelay = 0;
  // Frames of the video stream as the container counts them; 0 when it does not.
  int64_t Frames = 0;
  // The first sound stream's own length, or its tagged one in Matroska (0 when the file gives
  // none), and the seconds from the picture's start to its start (below 0 when it starts first;
  // 0 when either is unknown).
  double AudioDuration = 0;
  double AudioOffset = 0;
  // The video stream's length as a Matroska tag gives it, where the stream gives none: read for
  // the sound's padding only, as the picture's other rules keep to the stream's own length.
  double VideoTaggedDuration = 0;

  // The stored width as it is shown, before rotation: Width × the sample aspect ratio rounded to
  // even, or Width itself when the pixels are square.
  int64_t shownWidth() const;
  bool squarePixels() const { return shownWidth() == Width; }
  // The size the picture is shown at: every rendition, still and sheet takes this shape.
  int64_t displayWidth() const { return rotated() ? Height : shownWidth(); }
  int64_t displayHeight() const { return rotated() ? shownWidth() : Height; }
  bool rotated() const { return Rotation == 90 || Rotation == 270; }
  // The stream's frame rates disagree: its frames come at several rates, or fewer than its base
  // rate (a frame every few ticks), and a constant-rate output would repeat frames to fill it.
  bool variableRate() const;
  // Seconds the sound plays on after the picture's last frame (0 when it does not, or the
  // picture's own length is unknown).
  double pictureEndsEarly() const;
  // Seconds the picture plays on after the first sound stream's end (0 when it does not, or
  // either length is unknown).
  double soundEndsEarly() const;
  // The picture's length for the sound's padding: its own, else its tagged one (0 when unknown).
  double paddedLength() const { return VideoDuration > 0 ? VideoDuration : VideoTaggedDuration; }
  // The video stream holds a single picture and nothing plays beside it.
  bool singlePicture() const;
  // The -map specifier of the video stream ("0:v:0", or "0:3" after cover art).
  std::string videoMap() const;
  // The filter-graph input label of the video stream ("[0:v]" or "[0:3]").
  std::string videoLabel() const;
};

// Reads a file with ffprobe, as that one file: a playlist, a concat list or another format that
// would make ffprobe open further files, and a still picture, are refused with a RefusedFormat
// error (local_input.h). When the field order does not say interlaced, a second short run reads
// the interlace flags of the key frames among the stream's first eight packets and within two
// seconds from 10, 50 and 90 % of it, and whether its packets are hidden by an edit list; its
// failure changes nothing.
Result<Probe> ProbeFile(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path);

// The Probe from ffprobe's JSON report of a file of `fileSize` bytes.
Result<Probe> parseProbe(std::string_view json, int64_t fileSize);

inline constexpr const char* kNoVideoStream = "文件里没有视频流";

}  // namespace tavo::transcode
