#include "internal/transcode/hls_command.h"

#include <algorithm>

#include "internal/transcode/filters.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/plan_rules.h"
#include "internal/transcode/rates.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

void add(std::vector<std::string>& args, std::initializer_list<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
}

bool slowPreset(const std::string& p) {
  return p == "slow" || p == "slower" || p == "veryslow";
}

}  // namespace

std::string HLSCommand::filterGraph() const {
  std::vector<std::string> consumers;
  for (std::size_t k = 0; k < Plan.size(); ++k) {
    const Output& o = Plan[k];
    if (o.Copy) continue;
    consumers.push_back("scale=" + std::to_string(o.Width) + ":" + std::to_string(o.Height) +
                        ":flags=bicubic,setsar=1,format=yuv420p[o" + std::to_string(k) + "]");
  }
  if (Sprites) consumers.push_back(Sprites->filter(Media) + "[th]");
  if (consumers.empty()) return {};

  std::vector<std::string> pieces;
  std::string label = Media.videoLabel();
  if (Media.Interlaced) {
    pieces.push_back(label + kDeinterlace + "[di]");
    label = "[di]";
  }
  if (plan::holdsLastPicture(Media)) {
    pieces.push_back(
        label + "tpad=stop_mode=clone:stop_duration=" + formatFixed(Media.pictureEndsEarly(), 3) + "[held]");
    label = "[held]";
  }
  if (Media.HDR) {
    pieces.push_back(label + HDRChain + "[sdr]");
    label = "[sdr]";
  }
  if (Overlay) {
    // The mark is drawn in square pixels: on stored pixels of another shape it would come out
    // stretched and its width share wrong.
    if (!Media.squarePixels()) {
      pieces.push_back(label + "scale=" + std::to_string(Media.displayWidth()) + ":" +
                       std::to_string(Media.displayHeight()) + ":flags=bicubic,setsar=1[sq]");
      label = "[sq]";
    }
    const int64_t width = even2(toInt64(static_cast<double>(Media.displayWidth()) * Overlay->WidthRatio));
    const double opacity =
        std::clamp(Overlay->Opacity == Overlay->Opacity ? Overlay->Opacity : 0.0, 0.05, 1.0);
    pieces.push_back("[1:v]scale=" + std::to_string(width) +
                     ":-2,format=rgba,colorchannelmixer=aa=" + formatFixed(opacity, 2) + "[wm]");
    pieces.push_back(label + "[wm]overlay=" + Overlay->overlayXY() + ":format=auto[wmd]");
    label = "[wmd]";
  }
  if (consumers.size() == 1) {
    pieces.push_back(label + consumers.front());
  } else {
    std::string split = label + "split=" + std::to_string(consumers.size());
    for (std::size_t i = 0; i < consumers.size(); ++i) split += "[s" + std::to_string(i) + "]";
    pieces.push_back(split);
    for (std::size_t i = 0; i < consumers.size(); ++i)
      pieces.push_back("[s" + std::to_string(i) + "]" + consumers[i]);
  }
  std::string graph;
  for (const auto& p : pieces) graph += (graph.empty() ? "" : ";") + p;
  return graph;
}

Error HLSCommand::outputArgs(std::size_t k, std::vector<std::string>& args) const {
  const Output& o = Plan[k];
  const std::string t = std::to_string(Settings.HLSTime);
  const std::string keyFrames = "expr:gte(t,n_forced*" + t + ")";
  const std::string offset = k < Starts.size() ? formatFixed(Starts[k], 6) : formatFixed(seek(), 3);
  const bool hevc = o.Codec == "hevc";
  const std::string label = "[o" + std::to_string(k) + "]";
  // A constant-rate output of a stream of several rates would run at their common base rate,
  // repeating frames the source does not have; and at a clock of that rate, frames of a faster
  // part would share a tick and be dropped. The TS clock itself holds every time the source has.
  auto frameTimes = [&] {
    if (Media.variableRate()) add(args, {"-fps_mode", "vfr", "-enc_time_base:v", "1:90000"});
  };
  auto colour = [&] {
    if (Media.HDR) add(args, {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"});
  };

  if (o.Copy) {
    add(args, {"-map", Media.videoMap(), "-c:v", "copy"});
    if (hevc) add(args, {"-tag:v", "hvc1"});
    // A player reads the pixel shape from the stream itself; a shape that only the source's
    // container named would be lost in the segments.
    if (!Media.squarePixels())
      add(args, {"-bsf:v", std::string(hevc ? "hevc" : "h264") + "_metadata=sample_aspect_ratio=" +
                               std::to_string(Media.SARNum) + "/" + std::to_string(Media.SARDen)});
  } else if (hevc) {
    add(args, {"-map", label, "-c:v", "libx265", "-preset", Settings.Preset, "-crf",
               std::to_string(Settings.CRF + 5)});
    frameTimes();
    if (!o.Bitrate.empty()) add(args, {"-maxrate", o.Bitrate, "-bufsize", doubleRate(o.Bitrate)});
    add(args, {"-profile:v", "main", "-tag:v", "hvc1", "-x265-params", "log-level=error", "-force_key_frames",
               keyFrames});
    colour();
  } else {
    const int64_t crf = o.CRF >= 1 ? o.CRF : Settings.CRF;
    // x264 refuses -crf 0 with the high profile; settings without a CRF are incomplete.
    if (crf < 1) return Error(config::kIncompleteSettings);
    std::string preset = o.Preset;
    if (preset.empty())
      preset = o.shortSide() <= 540 && !slowPreset(Settings.Preset) ? "slow" : Settings.Preset;
    add(args, {"-map", label, "-c:v", "libx264", "-preset", preset, "-crf", std::to_string(crf), "-profile:v",
               "high", "-force_key_frames", keyFrames});
    frameTimes();
    if (!o.Bitrate.empty()) add(args, {"-maxrate", o.Bitrate, "-bufsize", doubleRate(o.Bitrate)});
    colour();
  }
  if (Media.HasAudio) {
    add(args, {"-map", "0:a:0", "-c:a", "aac", "-b:a",
               o.Audio.empty() ? lowAudio(o, Settings.AudioBitrate) : o.Audio, "-ac", "2"});
    // Silence after the sound's end up to the picture's: the whole sound's length counts from
    // its start, or from the seek of a continued run.
    if (plan::padsSound(Media)) {
      const double from = Kept > 0 ? std::max(seek(), Media.AudioOffset) : Media.AudioOffset;
      add(args, {"-af", "apad=whole_dur=" + formatFixed(std::max(0.0, Media.paddedLength() - from), 3)});
    }
  }
  add(args, {"-f", "hls", "-hls_time", t, "-hls_list_size", "0"});
  if (Kept > 0)
    add(args,
        {"-hls_flags", "append_list", "-start_number", std::to_string(Kept), "-output_ts_offset", offset});
  const std::string dir = "./" + o.Name;
  if (hevc)
    add(args, {"-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "init.mp4", "-hls_segment_filename",
               dir + "/%05d.m4s"});
  else
    add(args, {"-muxdelay", "0", "-muxpreload", "0", "-hls_key_info_file", keyInfoPath(),
               "-hls_segment_filename", dir + "/%05d.ts"});
  args.push_back(dir + "/index.m3u8");
  return {};
}

Result<std::vector<std::string>> HLSCommand::args() const {
  std::vector<std::string> args{"-hide_banner", "-nostdin", "-y", "-progress", "pipe:1", "-nostats"};
  if (!FrameStats.empty()) add(args, {"-vstats_file", FrameStats});
  if (Kept > 0) add(args, {"-ss", formatFixed(seek(), 3)});
  const auto source = localInput(Input);
  args.insert(args.end(), source.begin(), source.end());
  // The image must be a picture: a playlist in its place would make ffmpeg read local files.
  if (Overlay) {
    const auto image = imageInput(toolPath(Overlay->Image));
    args.insert(args.end(), image.begin(), image.end());
  }
  if (std::string graph = filterGraph(); !graph.empty()) add(args, {"-filter_complex", graph});
  for (std::size_t k = 0; k < Plan.size(); ++k)
    if (Error err = outputArgs(k, args)) return err;
  if (Sprites)
    add(args, {"-map", "[th]", "-c:v", "mjpeg", "-q:v", "5", "-start_number", "0", "-f", "image2",
               "./thumbs/%03d.jpg"});
  return args;
}

}  // namespace tavo::transcode
