/*
 * Checks the planning rules on hand-built probes, with no real media and no ffmpeg run. Plan turns
 * a Probe and a config::Transcode (with a profile applied) into a list of Output rungs.
 * PlanOriginal plans the single keep-as-is output, PlanThumbs plans the sprite sheets, and
 * checkOutputNames vets the output names. The helpers build a fixed four-rung ladder (1080p, 720p,
 * 480p and an optional 360p) and a ten-minute 30 fps source with audio. describe flattens each
 * Output into one line, so every expectation reads as the ladder the planner must produce.
 */
#include "internal/transcode/plan.h"

#include <gtest/gtest.h>

#include "internal/app/profile.h"
#include "internal/platform/json/record_writer.h"
#include "internal/transcode/output_names.h"
#include "internal/transcode/plan_rules.h"
#include "internal/transcode/thumbs.h"

namespace tavo::transcode {
namespace {

// Builds one ladder rung. The ladder in settings() leaves targetMB at 0 and gets the nominal
// rates, unlike the budgeted rung in TargetBudgetLowersTheRate.
config::Rendition rung(std::string name, int64_t height, std::string bitrate, bool optional = false,
                       int64_t targetMB = 0) {
  config::Rendition r;
  r.Name = std::move(name);
  r.Height = height;
  r.Bitrate = std::move(bitrate);
  r.Optional = optional;
  r.TargetMB = targetMB;
  return r;
}

Output named(std::string name) {
  Output o;
  o.Name = std::move(name);
  return o;
}

// Mode defaults to auto, which copies where it can. The 360p rung is optional, which is why most
// expected ladders below end at 480p.
config::Transcode settings(std::string mode = "auto") {
  config::Transcode t;
  t.Mode = std::move(mode);
  t.CRF = 23;
  t.Preset = "veryfast";
  t.HLSTime = 6;
  t.AudioBitrate = "128k";
  t.Renditions = {rung("1080p", 1080, "5000k"), rung("720p", 720, "2800k"), rung("480p", 480, "1200k"),
                  rung("360p", 360, "800k", true)};
  return t;
}

// The 600 s length gives the two-second sprite interval in SpritePlans' first case. Pass 0 as the
// bitrate where a case must not depend on the source rate.
Probe source(int64_t w, int64_t h, int64_t bitrate, std::string codec = "h264", std::string pix = "yuv420p") {
  Probe p;
  p.Duration = 600;
  p.VCodec = std::move(codec);
  p.PixFmt = std::move(pix);
  p.Width = w;
  p.Height = h;
  p.VBitrate = bitrate;
  p.FPS = 30;
  p.HasAudio = true;
  return p;
}

// One line per output: name, size, bitrate and the flags that are set.
std::vector<std::string> describe(const std::vector<Output>& plan) {
  std::vector<std::string> out;
  for (const auto& o : plan) {
    std::string s = o.Name + " " + std::to_string(o.Width) + "x" + std::to_string(o.Height);
    if (!o.Bitrate.empty()) s += " " + o.Bitrate;
    if (o.Copy) s += " copy";
    if (o.CRF) s += " crf" + std::to_string(o.CRF);
    if (!o.Preset.empty()) s += " " + o.Preset;
    // The " (hevc)" mark is added only when the codec is HEVC and the name does not already start
    // with hevc, so a twin named hevc720p shows no extra mark.
    if (o.Codec == "hevc" && o.Name.rfind("hevc", 0) != 0) s += " (hevc)";
    out.push_back(s);
  }
  return out;
}

// A source whose stored pixels are num:den wide.
Probe anamorphic(int64_t w, int64_t h, int64_t num, int64_t den, int64_t bitrate,
                 std::string codec = "h264") {
  // Only the pixel-shape fields change; the stored w×h stays, so the planner must work out the
  // shown size itself.
  Probe p = source(w, h, bitrate, std::move(codec));
  p.SARNum = num;
  p.SARDen = den;
  return p;
}

std::vector<Output> planDefault(const Probe& p, config::Transcode t, bool watermark = false) {
  // Applies the profile parsed from an empty string, so these cases test the ladder as the default
  // profile leaves it. Tests that need another profile call Plan directly.
  return Plan(p, watermark, app::ParseProfile("").Apply(t));
}

using Lines = std::vector<std::string>;

// A 1920×1080 source at 8 Mb/s is over the 5000k cap and encodes every rung. A 1280×720 source at
// 2 Mb/s sits under its 2800k rung and is copied. 2560×1080 keeps its shape at 1920×810. 1600×900
// makes a 900p top of its own. 1920×1082 is not taken as 1080 and fits to 1916×1080. MPEG-2 at
// 720×576 is encoded, not copied, and its 480p rung is 720×480/576 = 600 wide. A 426×240 source
// gets one 240p rung.
TEST(PlanTest, LadderWorkedExamples) {
  Probe rotated = source(1920, 1080, 10'000'000);
  // A 270° rotation makes the shown frame 1080×1920, so this plan matches the portrait case.
  rotated.Rotation = 270;
  struct Case {
    const char* what;
    Probe probe;
    Lines plan;
  } cases[] = {
      {"1080p above the top's cap",
       source(1920, 1080, 8'000'000),
       {"1080p 1920x1080 5000k", "720p 1280x720 2800k", "480p 854x480 1200k"}},
      {"720p copied", source(1280, 720, 2'000'000), {"720p 1280x720 2800k copy", "480p 854x480 1200k"}},
      {"wider than 16:9",
       source(2560, 1080, 6'000'000),
       {"1080p 1920x810 4500k", "720p 1280x540 2800k", "480p 854x360 1200k"}},
      {"source tier between rungs",
       source(1600, 900, 6'000'000),
       {"900p 1600x900 5000k", "720p 1280x720 2800k", "480p 854x480 1200k"}},
      {"portrait",
       source(1080, 1920, 10'000'000),
       {"1080p 1080x1920 5000k", "720p 720x1280 2800k", "480p 480x854 1200k"}},
      {"MPEG-2 PAL", source(720, 576, 4'000'000, "mpeg2video"), {"576p 720x576 2800k", "480p 600x480 1200k"}},
      {"smaller than every rung", source(426, 240, 0, "mpeg4"), {"240p 426x240 1200k"}},
      {"two pixels off 1080 is no tier",
       source(1920, 1082, 8'000'000),
       {"1080p 1916x1080 5000k", "720p 1278x720 2800k", "480p 852x480 1200k"}},
      {"rotated, never copied",
       rotated,
       {"1080p 1080x1920 5000k", "720p 720x1280 2800k", "480p 480x854 1200k"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(planDefault(c.probe, settings())), c.plan) << c.what;
}

// With HEVC on, each rung gets an hevc-named twin at 60 % of its rate: 5000k→3000k, 2800k→1680k,
// 1200k→720k. The twin of a copied 720p takes 60 % of the source's 2000k, which is 1200k. Copy
// mode gives the source alone, with no rate. A watermark, encode mode or an unrecognised mode all
// encode, and the top then takes the source's 2000k rather than the 2800k cap.
TEST(PlanTest, ModesAndTwins) {
  auto hevc = settings();
  hevc.HEVC = true;
  auto copy = settings("copy");
  auto encode = settings("encode");
  auto odd = settings("whatever");
  struct Case {
    const char* what;
    Probe probe;
    config::Transcode settings;
    bool watermark;
    Lines plan;
  } cases[] = {
      {"hevc twins keep their 60 %",
       source(1920, 1080, 8'000'000),
       hevc,
       false,
       {"1080p 1920x1080 5000k", "720p 1280x720 2800k", "480p 854x480 1200k", "hevc1080p 1920x1080 3000k",
        "hevc720p 1280x720 1680k", "hevc480p 854x480 720k"}},
      {"copy mode: the source alone", source(1280, 720, 2'000'000), copy, false, {"720p 1280x720 copy"}},
      {"copy mode with a watermark encodes",
       source(1280, 720, 2'000'000),
       copy,
       true,
       {"720p 1280x720 2000k", "480p 854x480 1200k"}},
      {"encode mode never copies",
       source(1280, 720, 2'000'000),
       encode,
       false,
       {"720p 1280x720 2000k", "480p 854x480 1200k"}},
      {"unknown mode plans as encode",
       source(1280, 720, 2'000'000),
       odd,
       false,
       {"720p 1280x720 2000k", "480p 854x480 1200k"}},
      {"twin of a copy",
       source(1280, 720, 2'000'000),
       hevc,
       false,
       {"720p 1280x720 2800k copy", "480p 854x480 1200k", "hevc720p 1280x720 1200k",
        "hevc480p 854x480 720k"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(planDefault(c.probe, c.settings, c.watermark)), c.plan) << c.what;
}

TEST(PlanTest, CompressAndOriginal) {
  auto compress = settings();
  compress.Mode = "compress";
  compress.CompressLevel = "small";
  auto high = app::ParseProfile(R"({"mode":"compress","level":"high"})").Apply(settings());
  Probe hdr10 = source(3840, 2160, 20'000'000, "hevc", "yuv420p10le");
  hdr10.HDR = true;
  Probe rotatedH264 = source(1920, 1080, 8'000'000);
  rotatedH264.Rotation = 90;
  // Compress mode adds a CRF and a preset to the top rung only. The small level gives crf23, and
  // the settings' veryfast preset shows as medium.
  EXPECT_EQ(describe(planDefault(source(1920, 1080, 8'000'000), compress)),
            (Lines{"1080p 1920x1080 5000k crf23 medium", "720p 1280x720 2800k", "480p 854x480 1200k"}));
  // A 2 Mb/s source is copied at the top. The lower rungs scale the source rate by height:
  // 2000k×720/1080 ≈ 1333k and 2000k×480/1080 ≈ 889k, both under their rung caps.
  EXPECT_EQ(describe(planDefault(source(1920, 1080, 2'000'000), compress)),
            (Lines{"1080p 1920x1080 copy", "720p 1280x720 1333k", "480p 854x480 889k"}));
  EXPECT_EQ(describe(Plan(source(1920, 1080, 8'000'000), false, high)).front(),
            "1080p 1920x1080 5000k crf19 medium");
  // With an unknown level the top gets crf21, and a preset of slower is kept rather than shown as
  // medium.
  auto slow = compress;
  slow.Preset = "slower";
  slow.CompressLevel = "bogus";
  EXPECT_EQ(describe(planDefault(source(1920, 1080, 8'000'000), slow)).front(),
            "1080p 1920x1080 5000k crf21 slower");

  // An HDR HEVC source is copied under an hevc-prefixed name, and a plain H.264 source is copied
  // too. A watermark, a rotation or an mpeg4 codec make it encode at crf18 instead. 641×361 comes
  // down to the even 640×360.
  EXPECT_EQ(describe(PlanOriginal(hdr10, false)), (Lines{"hevc2160p 3840x2160 copy"}));
  EXPECT_EQ(describe(PlanOriginal(source(1280, 720, 1), false)), (Lines{"720p 1280x720 copy"}));
  EXPECT_EQ(describe(PlanOriginal(source(1280, 720, 1), true)), (Lines{"720p 1280x720 crf18"}));
  EXPECT_EQ(describe(PlanOriginal(rotatedH264, false)), (Lines{"1080p 1080x1920 crf18"}));
  EXPECT_EQ(describe(PlanOriginal(source(641, 361, 1, "mpeg4"), false)), (Lines{"360p 640x360 crf18"}));
}

TEST(PlanTest, StreamsWithFramesTheirContainerHidesAreNeverCopied) {
  // A lossless trim: a copy would play the frames before its cut.
  Probe trimmed = source(1280, 720, 2'000'000);
  trimmed.HidesFrames = true;
  Probe trimmedHevc = source(1280, 720, 2'000'000, "hevc");
  trimmedHevc.HidesFrames = true;
  auto compress = settings();
  compress.Mode = "compress";
  // The same source without the flag is copied. With the flag, auto, copy and compress modes all
  // encode at the source's 2000k, and PlanOriginal encodes at crf18 even for HEVC.
  EXPECT_EQ(describe(planDefault(source(1280, 720, 2'000'000), settings())).front(),
            "720p 1280x720 2800k copy");
  EXPECT_EQ(describe(planDefault(trimmed, settings())).front(), "720p 1280x720 2000k");
  EXPECT_EQ(describe(planDefault(trimmed, settings("copy"))).front(), "720p 1280x720 2000k");
  EXPECT_EQ(describe(planDefault(trimmed, compress)).front(), "720p 1280x720 2000k crf21 medium");
  EXPECT_EQ(describe(PlanOriginal(trimmed, false)), (Lines{"720p 1280x720 crf18"}));
  EXPECT_EQ(describe(PlanOriginal(trimmedHevc, false)), (Lines{"720p 1280x720 crf18"}));
}

TEST(PlanTest, ProfilesNarrowTheLadder) {
  auto allOptional = settings();
  for (auto& r : allOptional.Renditions) r.Optional = true;
  auto hevc = settings();
  hevc.HEVC = true;
  const Probe p = source(1920, 1080, 8'000'000);
  EXPECT_EQ(describe(planDefault(p, allOptional)).size(), 4u);  // nothing would be left, so 360p stays in
  // A custom profile that names only an unknown rung still yields a ladder ending in 360p 640x360.
  // A custom profile's hevc:false turns off the twins that the settings enabled.
  EXPECT_EQ(describe(Plan(p, false,
                          app::ParseProfile(R"({"mode":"custom","renditions":["nope"]})").Apply(settings())))
                .back(),
            "360p 640x360 800k");
  EXPECT_EQ(describe(Plan(
                p, false,
                app::ParseProfile(R"({"mode":"custom","renditions":["720p"],"hevc":false})").Apply(hevc))),
            (Lines{"720p 1280x720 2800k"}));
}

TEST(PlanTest, TargetBudgetLowersTheRate) {
  auto t = settings("encode");
  t.Renditions = {rung("720p", 720, "2800k", false, 300)};
  Probe hour = source(1280, 720, 0);
  hour.Duration = 3600;
  // A 300 MB budget over an hour brings the 720p rung from 2800k down to 441k. A one-second clip
  // keeps the nominal rate.
  EXPECT_EQ(describe(Plan(hour, false, t)), (Lines{"720p 1280x720 441k"}));
  hour.Duration = 1;  // too short for a budget
  EXPECT_EQ(describe(Plan(hour, false, t)), (Lines{"720p 1280x720 2800k"}));
  hour.Duration = 3600;
  hour.HasAudio = false;
  t.Renditions[0].TargetMB = 1;  // floor of 150k
  EXPECT_EQ(describe(Plan(hour, false, t)), (Lines{"720p 1280x720 150k"}));
}

// The effectiveHeight cases match the larger of the shorter side and the longer side × 9/16; for
// example, 2560×1080 gives 2560×9/16 = 1440. The fit cases keep the source's shape inside the
// rung's 16:9 box turned to the source's orientation. 480×1920 fits 360×640 at 640/1920 = 1/3,
// giving 160×640. 1080×4000 scales by 0.32 to 345.6, expected as 346. 4000×2 scales by 0.32 to
// 1280 wide, and its height is expected as 2.
TEST(PlanTest, FitAndEffectiveHeight) {
  EXPECT_EQ(plan::effectiveHeight(2560, 1080), 1440);
  EXPECT_EQ(plan::effectiveHeight(1440, 1080), 1080);
  EXPECT_EQ(plan::effectiveHeight(1080, 1920), 1080);
  EXPECT_EQ(plan::fit(1920, 1080, 480), (std::pair<int64_t, int64_t>{854, 480}));
  EXPECT_EQ(plan::fit(480, 1920, 360), (std::pair<int64_t, int64_t>{160, 640}));
  EXPECT_EQ(plan::fit(1080, 4000, 720), (std::pair<int64_t, int64_t>{346, 1280}));
  EXPECT_EQ(plan::fit(4000, 2, 720), (std::pair<int64_t, int64_t>{1280, 2}));
}

// Plans use the shown width, the stored width × SARNum/SARDen. That gives 720×64/45 = 1024 for the
// DVD and 720×16/15 = 768 for PAL DV. NTSC DV gives 720×8/9 = 640 at 480 high, so it gets one
// rung. Broadcast gives 1440×4/3 = 1920. A copied 4 Mb/s broadcast top is listed at 1920×1080, and
// its 720p rung takes about 4000k×720/1080, expected as 2666k.
TEST(PlanTest, PixelsThatAreNotSquarePlanAtTheShownShape) {
  auto compress = settings();
  compress.Mode = "compress";
  Probe rotated = anamorphic(1440, 1080, 4, 3, 8'000'000);
  rotated.Rotation = 90;
  struct Case {
    const char* what;
    Probe probe;
    config::Transcode settings;
    Lines plan;
  } cases[] = {
      {"16:9 DVD",
       anamorphic(720, 576, 64, 45, 4'000'000, "mpeg2video"),
       settings(),
       {"576p 1024x576 2800k", "480p 854x480 1200k"}},
      {"4:3 PAL DV",
       anamorphic(720, 576, 16, 15, 25'000'000, "dvvideo"),
       settings(),
       {"576p 768x576 2800k", "480p 640x480 1200k"}},
      {"4:3 NTSC DV", anamorphic(720, 480, 8, 9, 25'000'000, "dvvideo"), settings(), {"480p 640x480 1200k"}},
      {"1440 × 1080 broadcast",
       anamorphic(1440, 1080, 4, 3, 8'000'000),
       settings(),
       {"1080p 1920x1080 5000k", "720p 1280x720 2800k", "480p 854x480 1200k"}},
      {"1440 × 1080 copied at its shown size",
       anamorphic(1440, 1080, 4, 3, 4'000'000),
       settings(),
       {"1080p 1920x1080 5000k copy", "720p 1280x720 2666k", "480p 854x480 1200k"}},
      {"copy mode", anamorphic(1440, 1080, 4, 3, 4'000'000), settings("copy"), {"1080p 1920x1080 copy"}},
      {"rotated",
       rotated,
       settings(),
       {"1080p 1080x1920 5000k", "720p 720x1280 2800k", "480p 480x854 1200k"}},
      {"compressed DVD",
       anamorphic(720, 576, 64, 45, 4'000'000, "mpeg2video"),
       compress,
       {"576p 1024x576 2800k crf21 medium", "480p 854x480 1200k"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(planDefault(c.probe, c.settings)), c.plan) << c.what;

  // PlanOriginal copies the anamorphic H.264 source at its shown size, but encodes the MPEG-2 DVD
  // at crf18.
  EXPECT_EQ(describe(PlanOriginal(anamorphic(1440, 1080, 4, 3, 1), false)), (Lines{"1080p 1920x1080 copy"}));
  EXPECT_EQ(describe(PlanOriginal(anamorphic(720, 576, 64, 45, 1, "mpeg2video"), false)),
            (Lines{"576p 1024x576 crf18"}));
  Probe dvd = anamorphic(720, 576, 64, 45, 0, "mpeg2video");
  Probe dv = anamorphic(720, 480, 8, 9, 0, "dvvideo");
  // setsar=1 appears for these non-square sources, so the 160×90 and 160×120 tiles carry square
  // pixels in the shown shape. The square source's filter at the end of SpritePlans has no setsar.
  EXPECT_EQ(PlanThumbs(dvd)->filter(dvd), "fps=1/2,scale=160:90,setsar=1,tile=10x10");
  EXPECT_EQ(PlanThumbs(dv)->filter(dv), "fps=1/2,scale=160:120,setsar=1,tile=10x10");
}

TEST(PlanTest, DuplicateOutputNamesAreRefused) {
  std::vector<Output> plan{named("720p"), named("hevc720p")};
  // Names are compared ignoring case, so HEVC720P collides with hevc720p, and the message names
  // the later one as written. Thumbs and a name holding %d are refused as well.
  EXPECT_TRUE(checkOutputNames(plan).ok());
  plan.push_back(named("HEVC720P"));
  EXPECT_EQ(checkOutputNames(plan).message(), "转码输出名重复: HEVC720P");
  EXPECT_FALSE(checkOutputNames({named("Thumbs")}).ok());
  EXPECT_FALSE(checkOutputNames({named("720p%d")}).ok());
  // A rung named like a twin collides with that twin.
  auto t = settings("encode");
  t.HEVC = true;
  t.Renditions = {rung("720p", 720, "2800k"), rung("hevc720p", 480, "1200k")};
  EXPECT_FALSE(checkOutputNames(Plan(source(1280, 720, 0), false, t)).ok());
}

// A sheet holds 10×10 tiles, and a plan holds at most 300 pictures. 600 s at one picture every 2 s
// gives 300 pictures in 3 sheets. An hour stretches the interval to 12 s. 601 s takes a 3 s
// interval and 201 pictures, and a 4 s clip gives 2. Tiles are 160 on the longer side: 1280×536
// gives 160×66, and portrait gives 90×160.
TEST(PlanTest, SpritePlans) {
  struct Case {
    double duration;
    int64_t w, h;
    const char* json;
  } cases[] = {
      {600, 1920, 1080, R"({"interval":2,"w":160,"h":90,"cols":10,"rows":10,"count":300,"sprites":3})"},
      {3600, 1920, 1080, R"({"interval":12,"w":160,"h":90,"cols":10,"rows":10,"count":300,"sprites":3})"},
      {20, 1920, 1080, R"({"interval":2,"w":160,"h":90,"cols":10,"rows":10,"count":10,"sprites":1})"},
      {4, 1080, 1920, R"({"interval":2,"w":90,"h":160,"cols":10,"rows":10,"count":2,"sprites":1})"},
      {601, 1280, 536, R"({"interval":3,"w":160,"h":66,"cols":10,"rows":10,"count":201,"sprites":3})"},
  };
  for (const auto& c : cases) {
    Probe p = source(c.w, c.h, 0);
    p.Duration = c.duration;
    auto t = PlanThumbs(p);
    ASSERT_TRUE(t) << c.duration;
    EXPECT_EQ(json::encodeRecord(*t).value(), c.json);
  }
  Probe shortClip = source(1920, 1080, 0);
  shortClip.Duration = 3.9;
  // 3.9 s is too short for any sprite plan, so PlanThumbs returns nothing.
  EXPECT_FALSE(PlanThumbs(shortClip));
  const Probe square = source(1920, 1080, 0);
  EXPECT_EQ(PlanThumbs(square)->filter(square), "fps=1/2,scale=160:90,tile=10x10");
}

}  // namespace
}  // namespace tavo::transcode
