#include "internal/transcode/probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "internal/platform/base/ascii.h"
#include "internal/platform/json/json_reader.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

using Json = nlohmann::json;

// ffprobe writes most numbers as texts; either form is read, and anything non-finite is 0.
double number(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return 0;
  double v = 0;
  if (it->is_number())
    v = it->get<double>();
  else if (it->is_string())
    v = parseFloat(trimAsciiSpace(it->get_ref<const std::string&>())).value_or(0);
  return std::isfinite(v) ? v : 0;
}

// A number that may be absent: nullopt then, or when it is not finite.
std::optional<double> optionalNumber(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::nullopt;
  std::optional<double> v;
  if (it->is_number())
    v = it->get<double>();
  else if (it->is_string())
    v = parseFloat(trimAsciiSpace(it->get_ref<const std::string&>()));
  if (v && !std::isfinite(*v)) v.reset();
  return v;
}

std::string text(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) {
    double v = parseFloat(trimAsciiSpace(s)).value_or(0);
    return std::isfinite(v) ? v : 0;
  }
  double a = parseFloat(s.substr(0, slash)).value_or(0);
  double b = parseFloat(s.substr(slash + 1)).value_or(0);
  if (!(b > 0)) return 0;
  double v = a / b;
  return std::isfinite(v) ? v : 0;
}

int64_t rotation(const Json& stream) {
  double rot = 0;
  bool found = false;
  if (auto sd = stream.find("side_data_list"); sd != stream.end() && sd->is_array()) {
    for (const auto& entry : *sd) {
      if (!entry.is_object()) continue;
      double r = number(entry, "rotation");
      if (r != 0) {
        rot = r;
        found = true;
      }
    }
  }
  if (!found) {
    if (auto tags = stream.find("tags"); tags != stream.end() && tags->is_object()) {
      std::string t = text(*tags, "rotate");
      if (!t.empty()) rot = parseFloat(trimAsciiSpace(t)).value_or(0);
    }
  }
  int64_t r = toInt64(roundHalfAway(std::isfinite(rot) ? std::fmod(rot, 360.0) : 0));
  return ((r % 360) + 360) % 360;
}

// The sample aspect ratio as ffprobe writes it ("64:45"). Absent, "0:1", "N/A" and shapes that no
// video has (beyond 4:1 either way) mean square pixels.
std::pair<int64_t, int64_t> sampleAspect(const Json& stream) {
  const std::string t = text(stream, "sample_aspect_ratio");
  const auto colon = t.find(':');
  if (colon == std::string::npos) return {1, 1};
  const auto num = parseInt(std::string_view(t).substr(0, colon));
  const auto den = parseInt(std::string_view(t).substr(colon + 1));
  if (!num || !den || *num <= 0 || *den <= 0) return {1, 1};
  const double ratio = static_cast<double>(*num) / static_cast<double>(*den);
  if (ratio < 0.25 || ratio > 4) return {1, 1};
  return {*num, *den};
}

// A stream's length as Matroska keeps it, in the tag "DURATION" ("00:00:01.943000000"), which
// is where the stream ends; nullopt without one.
std::optional<double> taggedEnd(const Json& stream) {
  auto tags = stream.find("tags");
  if (tags == stream.end() || !tags->is_object()) return std::nullopt;
  const std::string t = text(*tags, "DURATION");
  const auto first = t.find(':');
  const auto second = first == std::string::npos ? first : t.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const auto h = parseInt(std::string_view(t).substr(0, first));
  const auto m = parseInt(std::string_view(t).substr(first + 1, second - first - 1));
  const auto sec = parseFloat(std::string_view(t).substr(second + 1));
  if (!h || !m || !sec || *h < 0 || *m < 0 || !std::isfinite(*sec) || *sec < 0) return std::nullopt;
  return static_cast<double>(*h) * 3600 + static_cast<double>(*m) * 60 + *sec;
}

// Where a stream ends on the file's time line: its start plus its length, or its tagged end.
std::optional<double> streamEnd(const Json& stream) {
  const auto length = optionalNumber(stream, "duration");
  if (length && *length > 0) return optionalNumber(stream, "start_time").value_or(0) + *length;
  return taggedEnd(stream);
}

// A stream's own length, or the length its tagged end gives from its start; nullopt without either.
std::optional<double> taggedLength(const Json& stream, std::optional<double> start) {
  const auto length = optionalNumber(stream, "duration");
  if (length && *length > 0) return length;
  const auto end = taggedEnd(stream);
  if (!end) return std::nullopt;
  const double seconds = *end - start.value_or(0);
  return seconds > 0 ? std::optional<double>(seconds) : std::nullopt;
}

bool attachedPicture(const Json& stream) {
  auto d = stream.find("disposition");
  if (d == stream.end() || !d->is_object()) return false;
  auto a = d->find("attached_pic");
  return a != d->end() && a->is_number() && a->get<double>() == 1;
}

// Where the stream's frames are sampled: shares of its length, each read for a stretch of
// seconds. A few places rather than the start alone: a recording may begin with a progressive
// advert and turn interlaced. Only key frames are decoded, which costs little at any size and
// needs no reference after a seek.
constexpr double kSampledShares[] = {0.1, 0.5, 0.9};
constexpr const char* kSampleStretch = "%+2";  // seconds

// "%+#8,2.000%+2,…": the stream's first eight packets, then a stretch at each sampled share.
std::string sampleIntervals(const Probe& probe) {
  std::string intervals = "%+#8";
  const double length = probe.VideoDuration > 0 ? probe.VideoDuration : probe.Duration;
  if (!(length > 0)) return intervals;
  for (double share : kSampledShares)
    intervals += "," + formatFixed(std::max(0.0, probe.VideoStart + share * length), 3) + kSampleStretch;
  return intervals;
}

struct SampledFlags {
  bool interlaced = false;
  bool hidden = false;
};

// What the sampled frames and packets of the video stream are flagged: any frame interlaced (a
// container that lost the field order still shows it), any packet to be discarded. Any rather
// than most: the deinterlacer touches only the flagged frames, so a mark too many costs a copy
// while a mark too few leaves frames combed. A run that fails or reads nothing flags nothing.
SampledFlags sampledFlags(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file,
                          const Probe& probe) {
  const std::string stream = probe.VideoIndex < 0 ? "v:0" : std::to_string(probe.VideoIndex);
  process::Command cmd;
  cmd.program = ffprobe;
  cmd.args = {"-v", "error", "-print_format", "json=c=1", "-select_streams", stream, "-skip_frame", "nokey"};
  cmd.args.insert(cmd.args.end(), {"-read_intervals", sampleIntervals(probe), "-show_entries",
                                   "packet=flags:frame=interlaced_frame"});
  const auto input = localInputOptions();
  cmd.args.insert(cmd.args.end(), input.begin(), input.end());
  cmd.args.push_back(file);
  cmd.outputLimit = 1 << 20;
  SampledFlags flags;
  auto out = process::run(ctx, cmd);
  if (!out || !out->status.success() || out->cancelled || out->outputTruncated) return flags;
  auto tree = json::parse<Json>(out->output);
  if (!tree || !tree->is_object()) return flags;
  auto entries = tree->find("packets_and_frames");
  if (entries == tree->end() || !entries->is_array()) return flags;
  for (const auto& e : *entries) {
    if (!e.is_object()) continue;
    const std::string type = text(e, "type");
    if (type == "frame" && number(e, "interlaced_frame") == 1) flags.interlaced = true;
    if (type == "packet" && text(e, "flags").find('D') != std::string::npos) flags.hidden = true;
  }
  return flags;
}

}  // namespace

int64_t Probe::shownWidth() const {
  if (SARNum == SARDen || SARNum <= 0 || SARDen <= 0) return Width;
  return std::max<int64_t>(
      2, even(static_cast<double>(Width) * static_cast<double>(SARNum) / static_cast<double>(SARDen)));
}

bool Probe::variableRate() const {
  // A little apart is a constant rate with a dropped frame or a rounded average.
  constexpr double kApart = 1.2;
  return FPS > 0 && RFrameRate > FPS * kApart;
}

double Probe::pictureEndsEarly() const {
  if (!(VideoDuration > 0) || !(Duration > 0)) return 0;
  return std::max(0.0, Duration - VideoDelay - VideoDuration);
}

double Probe::soundEndsEarly() const {
  const double picture = paddedLength();
  if (!HasAudio || !(picture > 0) || !(AudioDuration > 0)) return 0;
  return std::max(0.0, picture - AudioOffset - AudioDuration);
}

bool Probe::singlePicture() const {
  if (HasAudio) return false;
  if (Frames > 0) return Frames == 1;
  // Without a count, a video as long as one frame: a frame and a half at its rate at most.
  const double rate = FPS > 0 ? FPS : RFrameRate;
  const double seconds = VideoDuration > 0 ? VideoDuration : Duration;
  return rate > 0 && seconds > 0 && seconds <= 1.5 / rate;
}

std::string Probe::videoMap() const {
  return VideoIndex < 0 ? "0:v:0" : "0:" + std::to_string(VideoIndex);
}

std::string Probe::videoLabel() const {
  return VideoIndex < 0 ? "[0:v]" : "[0:" + std::to_string(VideoIndex) + "]";
}

Result<Probe> parseProbe(std::string_view jsonText, int64_t fileSize) {
  auto tree = json::parse<Json>(jsonText);
  if (!tree) return Error::wrap("解析 ffprobe 输出失败: ", tree.error());
  if (!tree->is_object()) return Error("解析 ffprobe 输出失败: 不是 JSON 对象");
  Probe p;
  double formatRate = 0;
  if (auto f = tree->find("format"); f != tree->end() && f->is_object()) {
    p.Duration = number(*f, "duration");
    formatRate = number(*f, "bit_rate");
    p.Format = text(*f, "format_name");
  }
  int64_t audioSum = 0;
  std::optional<double> audioStart, videoStart, firstAudioStart;
  // Where the picture and the sound end; unknown as soon as one of them does not say.
  std::optional<double> mediaEnd = 0.0;
  auto ends = [&](const Json& stream) {
    const auto end = streamEnd(stream);
    mediaEnd = mediaEnd && end ? std::optional<double>(std::max(*mediaEnd, *end)) : std::nullopt;
  };
  bool haveVideo = false;
  bool videoSeen = false;
  if (auto streams = tree->find("streams"); streams != tree->end() && streams->is_array()) {
    for (const auto& s : *streams) {
      if (!s.is_object()) continue;
      const std::string type = text(s, "codec_type");
      if (type == "audio") {
        int64_t rate = toInt64(number(s, "bit_rate"));
        audioSum += rate > 0 ? rate : 128000;
        ends(s);
        const auto start = optionalNumber(s, "start_time");
        if (start) audioStart = audioStart ? std::min(*audioStart, *start) : *start;
        // The first sound stream is the one every rendition carries.
        if (!p.HasAudio) {
          p.AudioDuration = taggedLength(s, start).value_or(0);
          firstAudioStart = start;
        }
        p.HasAudio = true;
      } else if (type == "video") {
        const bool first = !videoSeen;
        videoSeen = true;
        if (haveVideo || attachedPicture(s)) continue;
        haveVideo = true;
        p.VCodec = text(s, "codec_name");
        p.PixFmt = text(s, "pix_fmt");
        p.Width = toInt64(number(s, "width"));
        p.Height = toInt64(number(s, "height"));
        p.VBitrate = toInt64(number(s, "bit_rate"));
        p.FPS = fraction(text(s, "avg_frame_rate"));
        p.VideoDuration = number(s, "duration");
        if (!(p.VideoDuration > 0))
          p.VideoTaggedDuration = taggedLength(s, optionalNumber(s, "start_time")).value_or(0);
        p.Rotation = rotation(s);
        std::tie(p.SARNum, p.SARDen) = sampleAspect(s);
        const std::string trc = text(s, "color_transfer");
        p.HDR = trc == "smpte2084" || trc == "arib-std-b67";
        const std::string fields = text(s, "field_order");
        p.Interlaced = fields == "tt" || fields == "bb" || fields == "tb" || fields == "bt";
        p.RFrameRate = fraction(text(s, "r_frame_rate"));
        p.Frames = std::max<int64_t>(0, toInt64(number(s, "nb_frames")));
        videoStart = optionalNumber(s, "start_time");
        ends(s);
        if (!first) p.VideoIndex = toInt64(number(s, "index"));
      }
    }
  }
  // A subtitle or data track that outlasts the picture and the sound makes the container
  // longer than anything that plays: the video is as long as they are.
  constexpr double kOutlasted = 0.5;
  if (haveVideo && mediaEnd) {
    const double begins = std::min(videoStart.value_or(0), audioStart.value_or(videoStart.value_or(0)));
    const double plays = *mediaEnd - begins;
    if (plays > 0 && p.Duration - plays > kOutlasted) p.Duration = plays;
  }
  if (videoStart) p.VideoStart = *videoStart;
  if (videoStart && audioStart && *videoStart > *audioStart) p.VideoDelay = *videoStart - *audioStart;
  if (videoStart && firstAudioStart) p.AudioOffset = *firstAudioStart - *videoStart;
  if (p.VBitrate <= 0) {
    const int64_t total = toInt64(formatRate);
    if (total > audioSum) p.VBitrate = total - audioSum;
  }
  if (p.VBitrate <= 0 && p.Duration > 0) {
    const int64_t derived = toInt64(static_cast<double>(fileSize) * 8 / p.Duration) - audioSum;
    if (derived > 0) p.VBitrate = derived;
  }
  if (p.VCodec.empty() || p.Width == 0 || p.Height == 0) return Error(kNoVideoStream);
  return p;
}

Result<Probe> ProbeFile(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& path) {
  process::Command cmd;
  cmd.program = ffprobe;
  const std::string file = toolPath(path);
  cmd.args = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
  const auto input = localInputOptions();
  cmd.args.insert(cmd.args.end(), input.begin(), input.end());
  cmd.args.push_back(file);
  ToolRun run{"ffprobe 失败", "ffprobe 失败", 500, false};
  auto outcome = run(ctx, cmd);
  if (!outcome) {
    // The refusal is the whole answer: the file is not a video to read.
    if (const auto* refused = outcome.error().find<RefusedFormat>()) return refusal(refused->Name, file);
    return outcome.error();
  }
  struct stat st {};
  const int64_t size = ::stat(file.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  auto probe = parseProbe(outcome->output, size);
  // A photo reads as a one-frame video; a one-frame video is a photo too.
  if (probe && (readsStillPictures(probe->Format) || probe->singlePicture()))
    return pictureRefusal(probe->Format);
  if (probe && !probe->Interlaced) {
    const SampledFlags flags = sampledFlags(ctx, ffprobe, file, *probe);
    probe->Interlaced = flags.interlaced;
    probe->HidesFrames = flags.hidden;
  }
  return probe;
}

}  // namespace tavo::transcode
