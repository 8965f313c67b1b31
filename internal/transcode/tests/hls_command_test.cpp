/*
 * Tests the argument list and filter graph that an HLSCommand builds from a probed source, a
 * rendition plan and the transcode settings. Small helpers build outputs and a base command for a
 * 60 s 1920×1080 source with audio, CRF 23, preset veryfast, 6 s segments and 128k audio. Then
 * args() is joined with spaces, and whole commands or fragments are compared against it. Some
 * tests call parseProbe, Plan, PlanOriginal and PlanThumbs first, so the argument list is checked
 * for the plan those functions produce. Each test rebuilds its command, and some change fields
 * between assertions to see a single option move.
 */
#include "internal/transcode/hls_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "internal/transcode/local_input.h"
#include "internal/transcode/plan.h"

namespace tavo::transcode {
namespace {

// Builds a plan entry with an empty bitrate, encoding (not copy) and h264 unless the caller
// overrides them. Tests pass "hevc" as the codec to get the libx265 branch.
Output out(std::string name, int64_t w, int64_t h, std::string bitrate = "", bool copy = false,
           std::string codec = "h264") {
  Output o;
  o.Name = std::move(name);
  o.Codec = std::move(codec);
  o.Width = w;
  o.Height = h;
  o.Bitrate = std::move(bitrate);
  o.Copy = copy;
  return o;
}

// This base command is what every expected string here assumes. The 1920 source width sets the
// watermark sizes, the 60 s duration sets the pad lengths, and HLSTime 6 sets the resume seek
// (Kept × 6).
HLSCommand command(std::vector<Output> plan) {
  HLSCommand c;
  c.Input = "/src/in.mp4";
  c.OutDir = "/job/out";
  c.Media.Width = 1920;
  c.Media.Height = 1080;
  c.Media.Duration = 60;
  c.Media.HasAudio = true;
  c.Plan = std::move(plan);
  c.Settings.CRF = 23;
  c.Settings.Preset = "veryfast";
  c.Settings.HLSTime = 6;
  c.Settings.AudioBitrate = "128k";
  return c;
}

// Records a test failure if args() returns an error and returns an empty string in that case, so
// the has() checks that follow fail too instead of reading a missing value.
std::string joined(const HLSCommand& c) {
  auto args = c.args();
  EXPECT_TRUE(args.ok()) << args.error().message();
  std::string s;
  if (args.ok())
    for (const auto& a : *args) s += (s.empty() ? "" : " ") + a;
  return s;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The source as the command reads it: a local file as that file alone.
std::string source() {
  std::string s;
  // The local-input options come before -i, so they govern how the source file is opened. Expected
  // strings that embed source() therefore also check this order.
  for (const auto& a : localInputOptions()) s += a + " ";
  return s + "-i /src/in.mp4";
}

TEST(HLSCommandTest, FilterGraphs) {
  Thumbs th;
  th.Interval = 2;
  th.Width = 160;
  th.Height = 90;
  // There are three encoded rungs plus sprites, so the decoded video is split four ways: [s0] to
  // [s2] feed the rungs and [s3] feeds the thumbnail tile.
  auto three =
      command({out("1080p", 1920, 1080, "5000k"), out("720p", 1280, 720, "2800k"), out("480p", 854, 480)});
  three.Sprites = th;
  const std::string g = three.filterGraph();
  // rfind(…, 0) == 0 is a prefix test: the graph must start with the split and the first rung's
  // scale chain.
  EXPECT_EQ(
      g.rfind("[0:v]split=4[s0][s1][s2][s3];[s0]scale=1920:1080:flags=bicubic,setsar=1,format=yuv420p[o0];",
              0),
      0u)
      << g;
  // The sprite branch samples one frame per Interval (2 s gives fps=1/2), scales it to the thumb
  // size and tiles the frames 10×10.
  EXPECT_TRUE(g.ends_with(";[s3]fps=1/2,scale=160:90,tile=10x10[th]")) << g;

  // With a single branch there is nothing to split, so the scale reads [0:v] directly.
  EXPECT_EQ(command({out("720p", 1280, 720)}).filterGraph(),
            "[0:v]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o0]");
  auto copyFirst = command({out("1080p", 1920, 1080, "", true), out("720p", 1280, 720)});
  // The copied rung gets no filter branch, yet the encoded rung keeps label [o1] from its plan
  // index. Output labels therefore follow plan positions, not branch count.
  EXPECT_EQ(copyFirst.filterGraph(), "[0:v]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o1]");
  const std::string a = joined(copyFirst);
  // A copied rung maps the first video stream straight from the input and still has its audio
  // re-encoded to AAC stereo.
  EXPECT_TRUE(has(a, "-map 0:v:0 -c:v copy -map 0:a:0 -c:a aac -b:a 128k -ac 2 -f hls")) << a;
  EXPECT_TRUE(has(a, "-map [o1] -c:v libx264")) << a;

  auto copies = command({out("1080p", 1920, 1080, "", true)});
  // When every rung is a copy, no filter graph is built, so -filter_complex is left out entirely.
  EXPECT_FALSE(has(joined(copies), "-filter_complex"));
  EXPECT_TRUE(has(joined(copies), "-c:a aac"));

  auto hdrWm = command({out("720p", 1280, 720, "2800k"), out("480p", 854, 480)});
  hdrWm.Media.HDR = true;
  // VideoIndex 2 makes the graph read stream [0:2] instead of [0:v]. With HDR set, the HDRChain
  // text is applied first to give [sdr].
  hdrWm.Media.VideoIndex = 2;
  hdrWm.HDRChain = "CHAIN";
  Watermark wm;
  wm.Image = "/job/watermark.img";
  wm.WidthRatio = 0.15;
  // An opacity of 0 comes out as aa=0.05 and a negative margin comes out as 0, so the mark is
  // never fully hidden and never placed outside the frame.
  wm.Opacity = 0;
  wm.Position = "bottom-right";
  wm.Margin = -4;
  hdrWm.Overlay = wm;
  // The mark is scaled to 0.15 × 1920 = 288 px wide with -2 keeping its aspect. It is overlaid
  // before the split, so every rung carries it.
  EXPECT_EQ(hdrWm.filterGraph(),
            "[0:2]CHAIN[sdr];[1:v]scale=288:-2,format=rgba,colorchannelmixer=aa=0.05[wm];"
            "[sdr][wm]overlay=main_w-overlay_w-0:main_h-overlay_h-0:format=auto[wmd];"
            "[wmd]split=2[s0][s1];[s0]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o0];"
            "[s1]scale=854:480:flags=bicubic,setsar=1,format=yuv420p[o1]");
  const std::string w = joined(hdrWm);
  // The watermark image is a second input, restricted to the file protocol and a list of
  // still-picture demuxers. It comes after the source, which is why it is [1:v] in the graph.
  EXPECT_TRUE(has(w, source() + " -protocol_whitelist file -format_whitelist "
                                "png_pipe,jpeg_pipe,webp_pipe,gif,bmp_pipe -i /job/watermark.img"))
      << w;
  // HDR sources that went through the chain are tagged as BT.709 on output.
  EXPECT_TRUE(has(w, "-color_primaries bt709 -color_trc bt709 -colorspace bt709"));
  wm.Opacity = 1.5;
  hdrWm.Overlay = wm;
  // An opacity above 1 is capped at 1.00.
  EXPECT_TRUE(has(hdrWm.filterGraph(), "aa=1.00[wm]"));
}

TEST(HLSCommandTest, OutputArguments) {
  // The three outputs cover a bitrate written with an M suffix, a rung without a bitrate and an
  // HEVC rung.
  auto c = command({out("1080p", 1920, 1080, "1.5M"), out("360p", 640, 360),
                    out("hevc1080p", 1920, 1080, "3000k", false, "hevc")});
  c.Plan[1].Audio = "";
  const std::string a = joined(c);
  // Global options come first, then the source, then the graph, in this fixed order.
  EXPECT_TRUE(has(a, "-hide_banner -nostdin -y -progress pipe:1 -nostats " + source() + " -filter_complex"))
      << a;
  // The 1.5M maxrate gets a 3M bufsize: the number is doubled and its unit kept. Keyframes are
  // forced every HLSTime seconds, so segments cut at 6 s boundaries. H.264 rungs get the
  // encryption key-info file and zero mux delay and preload.
  EXPECT_TRUE(has(a,
                  "-map [o0] -c:v libx264 -preset veryfast -crf 23 -profile:v high -force_key_frames "
                  "expr:gte(t,n_forced*6) -maxrate 1.5M -bufsize 3M -map 0:a:0 -c:a aac -b:a 128k -ac 2 "
                  "-f hls -hls_time 6 -hls_list_size 0 -muxdelay 0 -muxpreload 0 -hls_key_info_file "
                  "/job/out/enc.keyinfo -hls_segment_filename ./1080p/%05d.ts ./1080p/index.m3u8"))
      << a;
  // With veryfast in the settings, this rung is encoded at slow instead.
  EXPECT_TRUE(has(a, "-map [o1] -c:v libx264 -preset slow -crf 23")) << a;
  // At the default 128k settings, at least one rung's audio comes out at 96k.
  EXPECT_TRUE(has(a, "-b:a 96k -ac 2 -f hls")) << a;
  // HEVC rungs use libx265 at CRF 28 while the settings say 23. They are tagged hvc1 and have x265
  // logging limited to errors.
  EXPECT_TRUE(
      has(a,
          "-map [o2] -c:v libx265 -preset veryfast -crf 28 -maxrate 3000k -bufsize 6000k -profile:v main "
          "-tag:v hvc1 -x265-params log-level=error -force_key_frames expr:gte(t,n_forced*6) -map 0:a:0"))
      << a;
  // HEVC rungs are packaged as fMP4 with an init.mp4 and .m4s segments. The H.264 rungs use .ts.
  EXPECT_TRUE(has(a,
                  "-hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 -hls_segment_filename "
                  "./hevc1080p/%05d.m4s ./hevc1080p/index.m3u8"))
      << a;

  c.Settings.Preset = "veryslow";
  // A slower settings preset is passed through to this rung instead of being replaced by slow.
  EXPECT_TRUE(has(joined(c), "-map [o1] -c:v libx264 -preset veryslow"));
  c.Plan[1].Preset = "faster";
  // A preset set on the plan entry takes precedence over the settings.
  EXPECT_TRUE(has(joined(c), "-map [o1] -c:v libx264 -preset faster"));
  c.Settings.AudioBitrate = "64k";
  // At 64k in the settings, no rung's audio is 96k.
  EXPECT_FALSE(has(joined(c), "96k"));
}

TEST(HLSCommandTest, ResumeAndEdgeCases) {
  Thumbs th;
  th.Interval = 2;
  auto c = command({out("720p", 1280, 720), out("480p", 854, 480)});
  // Resuming after 10 kept segments of 6 s seeks the input to 60.000. Each rung appends to its
  // playlist, numbering from 10 with timestamps offset by 60 s.
  c.Kept = 10;
  const std::string a = joined(c);
  EXPECT_TRUE(has(a, "-nostats -ss 60.000 " + source())) << a;
  std::size_t n = 0;
  // The loop counts occurrences of the resume flags, advancing one character past each match. Two
  // hits mean both rungs carry them.
  for (std::size_t at = 0; (at = a.find("-hls_flags append_list -start_number 10 -output_ts_offset 60.000",
                                        at)) != std::string::npos;
       ++at)
    ++n;
  EXPECT_EQ(n, 2u);
  // Each output's time line goes on where its kept segments end; the seek stays on the grid.
  c.Starts = {60.08, 60.041667};
  const std::string joinedStarts = joined(c);
  EXPECT_TRUE(has(joinedStarts, "-nostats -ss 60.000 " + source())) << joinedStarts;
  // Per-output starts replace only that rung's timestamp offset, printed to six decimals. The
  // input seek and the start number stay the same.
  EXPECT_TRUE(has(joinedStarts, "-start_number 10 -output_ts_offset 60.080000 -muxdelay")) << joinedStarts;
  EXPECT_TRUE(has(joinedStarts, "-start_number 10 -output_ts_offset 60.041667 -muxdelay")) << joinedStarts;

  auto noCrf = command({out("720p", 1280, 720)});
  // A CRF of 0 in the settings counts as missing and makes args() return an error with the message
  // checked below.
  noCrf.Settings.CRF = 0;
  ASSERT_FALSE(noCrf.args().ok());
  EXPECT_EQ(noCrf.args().error().message(), "服务器返回的转码设置不完整");
  noCrf.Plan[0].CRF = 18;  // an output with its own CRF needs none from the settings
  EXPECT_TRUE(noCrf.args().ok());
}

// Builds a half-opaque mark 10 px from the edges. It has no Position, so it lands at the top-right
// corner, as the expected overlay strings show.
Watermark mark(double ratio) {
  Watermark wm;
  wm.Image = "/job/watermark.img";
  wm.WidthRatio = ratio;
  wm.Opacity = 0.5;
  wm.Margin = 10;
  return wm;
}

TEST(HLSCommandTest, SquarePixelsKeepTheirCommand) {
  // However a file says that its pixels are square, the planned ladder and the whole command
  // are the ones square sources have always had.
  config::Transcode t = command({}).Settings;
  // Auto mode with HEVC and thumbs over 720 and 1080 rungs. The plan puts the 1080 rung first and
  // adds an HEVC copy of each rung.
  t.Mode = "auto";
  t.HEVC = true;
  t.Thumbs = true;
  auto rung = [](std::string name, int64_t height, std::string bitrate) {
    config::Rendition r;
    r.Name = std::move(name);
    r.Height = height;
    r.Bitrate = std::move(bitrate);
    return r;
  };
  t.Renditions = {rung("720p", 720, "2800k"), rung("1080p", 1080, "5000k")};
  // Mark width is 0.12 × 1920 = 230.4, written as 230. The HEVC rungs run at 3000k and 1680k,
  // which is 0.6 of the 5000k and 2800k H.264 rates. Unlike H.264, the HEVC rungs get no key-info
  // file or mux delay options.
  const std::string expected =
      "-hide_banner -nostdin -y -progress pipe:1 -nostats " + source() +
      " -protocol_whitelist file -format_whitelist png_pipe,jpeg_pipe,webp_pipe,gif,bmp_pipe -i "
      "/job/watermark.img -filter_complex "
      "[1:v]scale=230:-2,format=rgba,colorchannelmixer=aa=0.50[wm];"
      "[0:v][wm]overlay=main_w-overlay_w-10:10:format=auto[wmd];"
      "[wmd]split=5[s0][s1][s2][s3][s4];"
      "[s0]scale=1920:1080:flags=bicubic,setsar=1,format=yuv420p[o0];"
      "[s1]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o1];"
      "[s2]scale=1920:1080:flags=bicubic,setsar=1,format=yuv420p[o2];"
      "[s3]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o3];"
      "[s4]fps=1/2,scale=160:90,tile=10x10[th] "
      "-map [o0] -c:v libx264 -preset veryfast -crf 23 -profile:v high -force_key_frames "
      "expr:gte(t,n_forced*6) -maxrate 5000k -bufsize 10000k -map 0:a:0 -c:a aac -b:a 128k -ac 2 -f hls "
      "-hls_time 6 -hls_list_size 0 -muxdelay 0 -muxpreload 0 -hls_key_info_file /job/out/enc.keyinfo "
      "-hls_segment_filename ./1080p/%05d.ts ./1080p/index.m3u8 "
      "-map [o1] -c:v libx264 -preset veryfast -crf 23 -profile:v high -force_key_frames "
      "expr:gte(t,n_forced*6) -maxrate 2800k -bufsize 5600k -map 0:a:0 -c:a aac -b:a 128k -ac 2 -f hls "
      "-hls_time 6 -hls_list_size 0 -muxdelay 0 -muxpreload 0 -hls_key_info_file /job/out/enc.keyinfo "
      "-hls_segment_filename ./720p/%05d.ts ./720p/index.m3u8 "
      "-map [o2] -c:v libx265 -preset veryfast -crf 28 -maxrate 3000k -bufsize 6000k -profile:v main "
      "-tag:v hvc1 -x265-params log-level=error -force_key_frames expr:gte(t,n_forced*6) -map 0:a:0 -c:a "
      "aac -b:a 128k -ac 2 -f hls -hls_time 6 -hls_list_size 0 -hls_segment_type fmp4 "
      "-hls_fmp4_init_filename init.mp4 -hls_segment_filename ./hevc1080p/%05d.m4s ./hevc1080p/index.m3u8 "
      "-map [o3] -c:v libx265 -preset veryfast -crf 28 -maxrate 1680k -bufsize 3360k -profile:v main "
      "-tag:v hvc1 -x265-params log-level=error -force_key_frames expr:gte(t,n_forced*6) -map 0:a:0 -c:a "
      "aac -b:a 128k -ac 2 -f hls -hls_time 6 -hls_list_size 0 -hls_segment_type fmp4 "
      "-hls_fmp4_init_filename init.mp4 -hls_segment_filename ./hevc720p/%05d.m4s ./hevc720p/index.m3u8 "
      "-map [th] -c:v mjpeg -q:v 5 -start_number 0 -f image2 ./thumbs/%03d.jpg";
  // ... and however it says that they are progressive, at one rate, starting with the sound.
  for (const char* sar :
       {R"(,"sample_aspect_ratio":"1:1")", "", R"(,"sample_aspect_ratio":"0:1")",
        R"(,"sample_aspect_ratio":"N/A")",
        R"(,"field_order":"progressive","r_frame_rate":"25/1","start_time":"0.000000")",
        R"(,"field_order":"unknown","r_frame_rate":"30000/1001","start_time":"0.080000")"}) {
    SCOPED_TRACE(sar);
    // Each variant appends its own fields to an otherwise identical 1920×1080 H.264 probe, so the
    // variant is the only difference between iterations.
    auto probe = parseProbe(
        std::string(R"({"format":{"duration":"60"},"streams":[{"codec_type":"audio","bit_rate":"128000",
             "start_time":"0.000000"},
            {"codec_type":"video","codec_name":"h264","pix_fmt":"yuv420p","width":1920,"height":1080,
             "bit_rate":"8000000","avg_frame_rate":"25/1")") +
            sar + "}]}",
        0);
    ASSERT_TRUE(probe.ok()) << probe.error().message();
    // Plan is given true here, and its result replaces the base plan. The probe, settings, mark
    // and thumbs then replace the defaults, so the expected string depends only on what Plan and
    // PlanThumbs produce.
    HLSCommand c = command(Plan(*probe, true, t));
    c.Media = *probe;
    c.Settings = t;
    c.Overlay = mark(0.12);
    c.Sprites = PlanThumbs(*probe);
    EXPECT_EQ(joined(c), expected);
  }
}

// Auto mode over rungs of 4000k at these heights (named after them).
config::Transcode autoLadder(std::initializer_list<int64_t> heights) {
  // The settings start from the base command's, so CRF 23, veryfast, 6 s segments and 128k audio
  // carry over.
  config::Transcode t = command({}).Settings;
  t.Mode = "auto";
  for (int64_t h : heights) {
    config::Rendition r;
    r.Name = std::to_string(h) + "p";
    r.Height = h;
    r.Bitrate = "4000k";
    t.Renditions.push_back(r);
  }
  return t;
}

TEST(HLSCommandTest, InterlacedLateAndManyRateSourcesAreEncodedWhole) {
  // A 1280 × 720 H.264 stream that the ladder would copy, told in the ways that forbid it.
  const config::Transcode t = autoLadder({720});
  const struct Case {
    const char* extra;
    bool copied;
    // A starts_with check against an empty graphHead always passes, so the emptiness check below
    // separately requires that no graph was built.
    const char* graphHead;  // how the filter graph begins; empty: no graph
  } cases[] = {
      {R"("field_order":"progressive","r_frame_rate":"25/1")", true, ""},
      {R"("field_order":"tt","r_frame_rate":"25/1")", false,
       "[0:v]bwdif=mode=send_frame:parity=auto:deint=interlaced[di];[di]scale=1280:720:"},
      {R"("field_order":"bb","r_frame_rate":"25/1","color_transfer":"smpte2084")", false,
       "[0:v]bwdif=mode=send_frame:parity=auto:deint=interlaced[di];[di]zscale"},
      {R"("field_order":"bt")", false, "[0:v]bwdif"},
      {R"("field_order":"tb")", false, "[0:v]bwdif"},
      // The picture 2 s after its sound; a few frames late is no start of its own.
      {R"("start_time":"2.023")", false, "[0:v]scale=1280:720:"},
      {R"("start_time":"0.100")", true, ""},
      // A lone picture under a minute of song holds its frame to the end; a picture a few
      // frames shorter than its sound is left as it is.
      {R"("duration":"0.040","nb_frames":"1")", false,
       "[0:v]tpad=stop_mode=clone:stop_duration=59.960[held];[held]scale=1280:720:"},
      {R"("duration":"59.900")", true, ""},
      // Parts of 30, 15 and 24 fps (a base rate of 120) are copied as they are.
      {R"("r_frame_rate":"120/1")", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    auto probe = parseProbe(std::string(R"({"format":{"duration":"60"},"streams":[
        {"codec_type":"audio","bit_rate":"128000","start_time":"0.000"},
        {"codec_type":"video","codec_name":"h264","pix_fmt":"yuv420p","width":1280,"height":720,
         "bit_rate":"2000000","avg_frame_rate":"25/1",)") +
                                c.extra + "}]}",
                            0);
    ASSERT_TRUE(probe.ok()) << probe.error().message();
    HLSCommand cmd = command(Plan(*probe, false, t));
    cmd.Media = *probe;
    cmd.Settings = t;
    cmd.HDRChain = "zscale=t=linear";
    ASSERT_EQ(cmd.Plan.size(), 1u);
    EXPECT_EQ(cmd.Plan[0].Copy, c.copied);
    EXPECT_TRUE(cmd.filterGraph().starts_with(c.graphHead)) << cmd.filterGraph();
    EXPECT_EQ(cmd.filterGraph().empty(), std::string(c.graphHead).empty()) << cmd.filterGraph();
    // PlanOriginal must make the same copy decision as Plan for each case.
    EXPECT_EQ(PlanOriginal(*probe, false)[0].Copy, c.copied);
  }
  // A stream at several rates keeps its own frames in every encoded output; a copy has them.
  auto many = parseProbe(R"({"format":{"duration":"6"},"streams":[{"codec_type":"video","codec_name":"h264",
      "pix_fmt":"yuv420p","width":1280,"height":720,"avg_frame_rate":"138000000/5941667",
      "r_frame_rate":"120/1"}]})",
                         0);
  ASSERT_TRUE(many.ok());
  HLSCommand cmd = command({out("720p", 1280, 720, "", true), out("480p", 854, 480, "1200k"),
                            out("hevc480p", 854, 480, "720k", false, "hevc")});
  cmd.Media = *many;
  const std::string a = joined(cmd);
  // The copy rung has no audio options because this probe has no audio stream.
  EXPECT_TRUE(has(a, "-map 0:v:0 -c:v copy -f hls")) << a;
  // Encoded rungs of a multi-rate stream keep variable frame timing on a 1:90000 time base, for
  // H.264 and HEVC alike.
  EXPECT_TRUE(has(
      a, "-force_key_frames expr:gte(t,n_forced*6) -fps_mode vfr -enc_time_base:v 1:90000 -maxrate 1200k"))
      << a;
  EXPECT_TRUE(has(a, "-crf 28 -fps_mode vfr -enc_time_base:v 1:90000 -maxrate 720k")) << a;
}

TEST(HLSCommandTest, SoundThatEndsBeforeThePictureIsPaddedInEveryRendition) {
  const config::Transcode t = autoLadder({720, 360});
  const struct Case {
    const char* audio;  // the sound stream's own fields
    const char* pad;    // the sound's filter in every rendition; empty: none, and the top copied
  } cases[] = {
      {R"("start_time":"0.000","duration":"3.000")", "-af apad=whole_dur=60.000"},
      // The sound runs from its own start to the picture's end, late or early.
      {R"("start_time":"2.000","duration":"3.000")", "-af apad=whole_dur=58.000"},
      {R"("start_time":"-1.000","duration":"50.000")", "-af apad=whole_dur=61.000"},
      // Within a second of the picture's end (a transport stream's interleaving), or told by
      // no length of its own, the sound is left as it is.
      {R"("start_time":"0.000","duration":"59.300")", ""},
      {R"("start_time":"0.000","duration":"60.000")", ""},
      {R"("start_time":"0.000")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio);
    auto probe = parseProbe(std::string(R"({"format":{"duration":"60"},"streams":[
        {"codec_type":"audio","bit_rate":"128000",)") +
                                c.audio + R"(},
        {"codec_type":"video","codec_name":"h264","pix_fmt":"yuv420p","width":1280,"height":720,
         "bit_rate":"2000000","avg_frame_rate":"25/1","start_time":"0.000","duration":"60.000"}]})",
                            0);
    ASSERT_TRUE(probe.ok()) << probe.error().message();
    HLSCommand cmd = command(Plan(*probe, false, t));
    cmd.Media = *probe;
    cmd.Settings = t;
    ASSERT_EQ(cmd.Plan.size(), 2u);
    // An empty pad string means the sound is left as is, and the top rung must then still be
    // copied. Padding forces every rung to be encoded.
    const bool padded = *c.pad != 0;
    EXPECT_EQ(cmd.Plan[0].Copy, !padded);
    EXPECT_EQ(PlanOriginal(*probe, false)[0].Copy, !padded);
    const std::string a = joined(cmd);
    if (!padded) {
      EXPECT_FALSE(has(a, "apad")) << a;
      continue;
    }
    // Each rendition's sound, right before its packaging.
    const std::string sound = " -ac 2 " + std::string(c.pad) + " -f hls ";
    std::size_t n = 0;
    // The filter must appear once for each of the two renditions, between the channel count and
    // the HLS muxer.
    for (std::size_t at = 0; (at = a.find(sound, at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(n, 2u) << a;
    // A continued run reads the source from after its kept segments: its sound from there on.
    cmd.Kept = 2;
    // With 2 kept segments of 6 s, the input is read from 12 s.
    EXPECT_TRUE(has(joined(cmd), "-ss 12.000 ")) << joined(cmd);
    // The pad shrinks to match: 60 − 12 = 48 s of sound remain to fill.
    EXPECT_TRUE(has(joined(cmd), " -ac 2 -af apad=whole_dur=48.000 -f hls ")) << joined(cmd);
  }
}

TEST(HLSCommandTest, MatroskaSoundThatEndsEarlyIsPaddedByItsTaggedLengths) {
  // Matroska keeps the streams' lengths as tags only; the picture's other rules do not read them.
  auto probe = parseProbe(R"({"format":{"duration":"60.000"},"streams":[
      {"codec_type":"video","codec_name":"h264","pix_fmt":"yuv420p","width":1280,"height":720,
       "avg_frame_rate":"25/1","start_time":"0.000","tags":{"DURATION":"00:01:00.000000000"}},
      {"codec_type":"audio","start_time":"0.000","tags":{"DURATION":"00:00:03.000000000"}}]})",
                          0);
  ASSERT_TRUE(probe.ok()) << probe.error().message();
  // Tag-only durations leave VideoDuration at 0, yet the tagged 60 s and 3 s lengths still trigger
  // the 60 s pad.
  EXPECT_EQ(probe->VideoDuration, 0);
  const config::Transcode t = autoLadder({720, 360});
  HLSCommand cmd = command(Plan(*probe, false, t));
  cmd.Media = *probe;
  cmd.Settings = t;
  ASSERT_EQ(cmd.Plan.size(), 2u);
  EXPECT_FALSE(cmd.Plan[0].Copy);
  EXPECT_TRUE(has(joined(cmd), " -ac 2 -af apad=whole_dur=60.000 -f hls ")) << joined(cmd);
}

TEST(HLSCommandTest, PixelsThatAreNotSquareAreScaledToTheShownShape) {
  Thumbs th;
  th.Interval = 2;
  th.Width = 160;
  th.Height = 90;
  // This is a 720×576 source with a 64:45 pixel ratio, shown as 720 × 64/45 = 1024 wide.
  auto dvd = command({out("576p", 1024, 576, "2800k"), out("480p", 854, 480, "1200k")});
  dvd.Media.Width = 720;
  dvd.Media.Height = 576;
  dvd.Media.SARNum = 64;
  dvd.Media.SARDen = 45;
  dvd.Sprites = th;
  // Encoded rungs already scale to square pixels. The thumbnail branch gets its own setsar=1
  // because it scales to a fixed thumb size.
  EXPECT_EQ(dvd.filterGraph(),
            "[0:v]split=3[s0][s1][s2];[s0]scale=1024:576:flags=bicubic,setsar=1,format=yuv420p[o0];"
            "[s1]scale=854:480:flags=bicubic,setsar=1,format=yuv420p[o1];"
            "[s2]fps=1/2,scale=160:90,setsar=1,tile=10x10[th]");
  // The mark is drawn on square pixels at the shown size, its width a share of the shown width.
  dvd.Overlay = mark(0.15);
  dvd.Sprites.reset();
  // A single pre-scale to the shown 1024:576 with square pixels comes before the overlay. The mark
  // is sized from the 1024 width and comes out at 152.
  EXPECT_EQ(dvd.filterGraph(),
            "[0:v]scale=1024:576:flags=bicubic,setsar=1[sq];"
            "[1:v]scale=152:-2,format=rgba,colorchannelmixer=aa=0.50[wm];"
            "[sq][wm]overlay=main_w-overlay_w-10:10:format=auto[wmd];[wmd]split=2[s0][s1];"
            "[s0]scale=1024:576:flags=bicubic,setsar=1,format=yuv420p[o0];"
            "[s1]scale=854:480:flags=bicubic,setsar=1,format=yuv420p[o1]");
  // A copied top keeps its stream and with it the pixel shape the player reads from it.
  auto copied = command({out("1080p", 1920, 1080, "", true), out("720p", 1280, 720, "2800k")});
  copied.Media.Width = 1440;
  copied.Media.SARNum = 4;
  copied.Media.SARDen = 3;
  EXPECT_EQ(copied.filterGraph(), "[0:v]scale=1280:720:flags=bicubic,setsar=1,format=yuv420p[o1]");
  // A copied H.264 stream with non-square pixels has its ratio written back into the bitstream
  // with h264_metadata.
  EXPECT_TRUE(
      has(joined(copied), "-map 0:v:0 -c:v copy -bsf:v h264_metadata=sample_aspect_ratio=4/3 -map 0:a:0"))
      << joined(copied);
  // An HEVC copy gets the hvc1 tag and uses hevc_metadata for the same purpose.
  copied.Plan = {out("hevc1080p", 1920, 1080, "", true, "hevc")};
  EXPECT_TRUE(has(joined(copied),
                  "-map 0:v:0 -c:v copy -tag:v hvc1 -bsf:v hevc_metadata=sample_aspect_ratio=4/3 -map 0:a:0"))
      << joined(copied);
}

TEST(HLSCommandTest, OverlayPositions) {
  struct Case {
    const char* position;
    const char* xy;
  } cases[] = {{"center", "(main_w-overlay_w)/2:(main_h-overlay_h)/2"},
               {"top-left", "12:12"},
               {"bottom-left", "12:main_h-overlay_h-12"},
               {"bottom-right", "main_w-overlay_w-12:main_h-overlay_h-12"},
               {"top-right", "main_w-overlay_w-12:12"},
               {"middle", "main_w-overlay_w-12:12"}};
  for (const auto& c : cases) {
    Watermark w;
    w.Position = c.position;
    w.Margin = 12;
    // An unknown position such as "middle" gets the same coordinates as top-right.
    EXPECT_EQ(w.overlayXY(), c.xy) << c.position;
  }
}

}  // namespace
}  // namespace tavo::transcode
