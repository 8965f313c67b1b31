#include "internal/transcode/encode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "internal/platform/json/record_reader.h"
#include "internal/transcode/content_key.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/testing/played_streams.h"
#include "internal/transcode/testing/stream_walk.h"
#include "internal/transcode/tests/media.h"
#include "internal/transcode/ts_packets.h"

namespace tavo::transcode {
namespace {

using test::Scratch;
namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

int64_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Whether `data` is whole 188-byte TS packets, each starting with its sync byte.
bool transportStream(const std::string& data) {
  constexpr std::size_t kPacket = 188;
  if (data.empty() || data.size() % kPacket != 0) return false;
  for (std::size_t at = 0; at < data.size(); at += kPacket)
    if (data[at] != '\x47') return false;
  return true;
}

// Writes the key beside each playlist, as a player would fetch it, and counts decoded frames.
int framesOf(const EncodeResult& r, const std::string& name) {
  const std::string dir = r.Dir + "/" + name;
  const int frames = test::countFrames(test::servePlaylist(r, name));
  fs::remove(dir + "/key");
  fs::remove(dir + "/served.m3u8");
  return frames;
}

TEST(EncodeTest, FreshPackageWithHevcSpritesAndCover) {
  Scratch dir;
  test::makeClip(dir / "in.mp4", 320, 180, 4.4);
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  opt.Transcode.HEVC = true;
  opt.Transcode.Thumbs = true;
  std::string reportedKey;
  opt.OnKey = [&](const std::string& k) { reportedKey = k; };
  opt.OnResume = [](int64_t) { ADD_FAILURE() << "a fresh encode is no resume"; };
  std::vector<double> progress;
  auto r = Encode(
      nullptr, dir / "in.mp4", dir / "out", [&](double p) { progress.push_back(p); }, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();

  EXPECT_EQ(r->KeyHex.size(), 32u);
  EXPECT_EQ(r->KeyHex, reportedKey);
  EXPECT_EQ(r->Width, 320);
  EXPECT_EQ(r->Height, 180);
  EXPECT_NEAR(r->Duration, 4.4, 0.1);
  ASSERT_EQ(r->Variants.size(), 4u);
  EXPECT_EQ(r->Variants[0].Name, "180p");
  EXPECT_EQ(r->Variants[1].Name, "120p");
  EXPECT_EQ(r->Variants[1].Width, 214);
  EXPECT_EQ(r->Variants[2].Name, "hevc180p");
  EXPECT_TRUE(r->Variants[0].Codecs.starts_with("avc1.64")) << r->Variants[0].Codecs;
  EXPECT_TRUE(r->Variants[0].Codecs.ends_with(",mp4a.40.2"));
  EXPECT_TRUE(r->Variants[2].Codecs.starts_with("hvc1.1.6.L")) << r->Variants[2].Codecs;
  EXPECT_GE(r->SegCount, 4);
  EXPECT_GT(r->StartTime, -1);
  EXPECT_FALSE(fs::exists(dir / "out/enc.key"));
  EXPECT_FALSE(fs::exists(dir / "out/enc.keyinfo"));

  // Every byte the server counts is a byte that gets uploaded.
  int64_t listed = 0;
  for (const auto& f : r->Files) {
    EXPECT_EQ(sizeOf(r->Dir + "/" + f.Path), f.Size) << f.Path;
    listed += f.Size;
  }
  EXPECT_EQ(listed, r->StorageBytes);
  EXPECT_EQ(r->Files.back().Path, "cover.jpg");
  EXPECT_EQ(r->Files[r->Files.size() - 2].Path, "thumbs/000.jpg");
  EXPECT_EQ(r->Files.front().Path, "180p/00000.ts");
  Thumbs th;
  ASSERT_TRUE(json::decodeText(r->Thumbs, th).ok()) << r->Thumbs;
  EXPECT_EQ(th.Sprites, 1);
  EXPECT_EQ(th.Count, 3);

  for (const auto& v : r->Variants) {
    EXPECT_GT(v.AvgBandwidth, 0) << v.Name;
    EXPECT_GE(v.Bandwidth, v.AvgBandwidth) << v.Name;
    EXPECT_NEAR(framesOf(*r, v.Name), 110, 3) << v.Name;
  }
  const auto& hevc = r->Variants[2];
  EXPECT_NE(hevc.M3U8.find("#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n"),
            std::string::npos)
      << hevc.M3U8;
  EXPECT_EQ(test::readText(r->Dir + "/hevc180p/index.m3u8").find("EXT-X-KEY"), std::string::npos);
  for (const auto& seg : Segments(hevc.M3U8)) EXPECT_EQ(sizeOf(r->Dir + "/hevc180p/" + seg) % 16, 0) << seg;
  EXPECT_NE(r->Variants[0].M3U8.find("#EXT-X-KEY:METHOD=AES-128,URI=\"key\""), std::string::npos);
  // Encrypted, the segment is no transport stream (no packet starts where one should); with the
  // key and IV its playlist names, it is one again.
  const std::string sealed = test::readText(r->Dir + "/180p/00000.ts");
  EXPECT_FALSE(transportStream(sealed));
  const auto lines = segmentLines(r->Variants[0].M3U8);
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(lines.front().IV);
  auto clear = decryptWithIV(sealed, *hexDecode(r->KeyHex), *lines.front().IV);
  ASSERT_TRUE(clear.ok()) << clear.error().message();
  EXPECT_TRUE(transportStream(*clear));
  EXPECT_FALSE(pesStarts(*clear).empty());

  EXPECT_EQ(modeOf(r->Dir), 0755u);
  EXPECT_EQ(modeOf(r->Dir + "/180p"), 0755u);
  EXPECT_EQ(modeOf(r->Dir + "/hevc180p/00000.m4s"), 0644u);

  EXPECT_GE(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.back(), 1);
}

// A clip shorter than one segment, with the sprite sheets in the same run: neither a playlist
// line nor ffmpeg's progress block comes before the end, yet the progress moves all along.
TEST(EncodeTest, ProgressMovesThroughTheEncode) {
  Scratch dir;
  test::makeClip(dir / "in.mp4", 1280, 720, 8);
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  // A few seconds of encoding, so the watchers see it under way.
  opt.Transcode.Preset = "medium";
  opt.Transcode.Renditions.front().Name = "720p";
  opt.Transcode.Renditions.front().Height = 720;
  opt.Transcode.HLSTime = 10;
  opt.Transcode.Thumbs = true;
  std::vector<double> progress;
  auto r = Encode(
      nullptr, dir / "in.mp4", dir / "out", [&](double p) { progress.push_back(p); }, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_GE(progress.size(), 3u);
  EXPECT_LT(progress.front(), 0.6);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.back(), 1);
  EXPECT_FALSE(fs::exists(dir / "out/frames.vstats"));
}

// A package from a small clip with one-second segments, as an interrupted job left it.
struct Package {
  Scratch dir;
  EncodeOptions opt;
  Result<EncodeResult> first = Error("not encoded");

  explicit Package(double seconds, bool hevc = false) {
    test::makeClip(dir / "in.mp4", 320, 180, seconds);
    opt.Transcode = test::smallSettings();
    opt.Transcode.HEVC = hevc;
    opt.Transcode.Thumbs = !hevc;
    first = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  }
  std::string out(const std::string& name) const { return dir / ("out/" + name); }
};

// Cuts a rendition back to `keep` segments, without its end tag, as if ffmpeg had been killed.
void interrupt(const std::string& folder, int keep) {
  const std::string text = test::readText(folder + "/index.m3u8");
  std::string cut;
  int seen = 0;
  for (auto line : playlistLines(text)) {
    if (line.starts_with("#EXTINF") && ++seen > keep) break;
    if (line.starts_with("#EXT-X-ENDLIST")) break;
    cut += std::string(line) + "\n";
  }
  test::writeText(folder + "/index.m3u8", cut);
}

std::string withoutDurations(std::string_view playlist) {
  std::string kept;
  for (auto line : playlistLines(playlist))
    if (!line.starts_with("#EXTINF:")) kept += std::string(line) + "\n";
  return kept;
}

TEST(EncodeTest, ResumeKeepsSegmentsAndSkipKeepsTheEncryption) {
  Package pkg(6);
  ASSERT_TRUE(pkg.first.ok()) << pkg.first.error().message();
  interrupt(pkg.out("180p"), 5);
  interrupt(pkg.out("120p"), 4);
  fs::remove(pkg.out("cover.jpg"));

  auto opt = pkg.opt;
  opt.KeyHex = pkg.first->KeyHex;
  opt.OnKey = [](const std::string&) { ADD_FAILURE() << "a resume keeps its key"; };
  int64_t kept = -1;
  opt.OnResume = [&](int64_t n) { kept = n; };
  auto r = Encode(nullptr, pkg.dir / "in.mp4", pkg.dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(r->KeyHex, pkg.first->KeyHex);
  EXPECT_TRUE(fs::exists(pkg.out("cover.jpg")));
  // The sheets of a resumed encode come from a run of their own.
  EXPECT_FALSE(r->Thumbs.empty());
  EXPECT_EQ(r->Files[r->Files.size() - 2].Path, "thumbs/000.jpg");
  // The continued run joins the kept segments as one stream: what a player reads goes on
  // without a break in the counters or the clock.
  const std::string key = *hexDecode(r->KeyHex);
  for (const auto& v : r->Variants) {
    SCOPED_TRACE(v.Name);
    // The joined playlist, with each segment's duration as its time stamps tell.
    EXPECT_EQ(withoutDurations(v.M3U8), withoutDurations(test::readText(pkg.out(v.Name + "/index.m3u8"))));
    EXPECT_NEAR(playlistSeconds(v.M3U8), 6, 0.1) << v.M3U8;
    test::expectOneStream(pkg.out(v.Name), key, 6, 25);
    EXPECT_EQ(framesOf(*r, v.Name), 150);
  }

  Package hevc(3, true);
  ASSERT_TRUE(hevc.first.ok()) << hevc.first.error().message();
  const std::string seg = hevc.out("hevc180p/00000.m4s");
  const std::string sealed = test::readText(seg);
  auto skip = hevc.opt;
  skip.KeyHex = hevc.first->KeyHex;
  skip.SkipEncode = true;
  skip.OnResume = [](int64_t) { ADD_FAILURE() << "a skipped encode reports no kept segments"; };
  auto again = Encode(nullptr, hevc.dir / "in.mp4", hevc.dir / "out", nullptr, skip);
  ASSERT_TRUE(again.ok()) << again.error().message();
  EXPECT_EQ(test::readText(seg), sealed);
  EXPECT_EQ(again->Variants[1].M3U8, hevc.first->Variants[1].M3U8);
  EXPECT_EQ(again->StorageBytes, hevc.first->StorageBytes);
  EXPECT_NEAR(framesOf(*again, "hevc180p"), 75, 3);

  // A wrong key decodes to nothing on fMP4 without ffmpeg failing: frames must be counted.
  auto wrong = *again;
  wrong.KeyHex = std::string(32, 'a');
  EXPECT_LE(framesOf(wrong, "hevc180p"), 0);

  skip.KeyHex = "abc";
  auto badKey = Encode(nullptr, hevc.dir / "in.mp4", hevc.dir / "out", nullptr, skip);
  ASSERT_FALSE(badKey.ok());
  EXPECT_EQ(badKey.error().message(), kBadResumeKey);

  skip.KeyHex = hevc.first->KeyHex;
  test::writeText(hevc.out("120p/index.m3u8"), "#EXTM3U\n#EXTINF:1,\n../x.ts\n");
  auto badName = Encode(nullptr, hevc.dir / "in.mp4", hevc.dir / "out", nullptr, skip);
  ASSERT_FALSE(badName.ok());
  EXPECT_EQ(badName.error().message(), "异常分片名: ../x.ts");
  test::writeText(hevc.out("120p/index.m3u8"), "#EXTM3U\n#EXTINF:1,\n00000.mp4\n");
  EXPECT_EQ(Encode(nullptr, hevc.dir / "in.mp4", hevc.dir / "out", nullptr, skip).error().message(),
            "异常分片名: 00000.mp4");
  test::writeText(hevc.out("120p/index.m3u8"), "#EXTM3U\n");
  EXPECT_EQ(Encode(nullptr, hevc.dir / "in.mp4", hevc.dir / "out", nullptr, skip).error().message(),
            "120p 没有生成分片");
}

TEST(EncodeTest, SourcesAndSettingsThatAreRefused) {
  Scratch dir;
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  auto missing = Encode(nullptr, dir / "nope.mp4", dir / "out", nullptr, opt);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "源文件不存在: " + (dir / "nope.mp4") + ": 文件不存在");

  test::makeClip(dir / "clip.ts", 160, 90, 1, false,
                 {"-c:v", "libx264", "-preset", "ultrafast", "-f", "mpegts"});
  test::writeText(dir / "link.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1,\n" + (dir / "clip.ts") +
                                        "\n#EXT-X-ENDLIST\n");
  auto playlist = Encode(nullptr, dir / "link.mp4", dir / "out", nullptr, opt);
  ASSERT_FALSE(playlist.ok());
  EXPECT_NE(playlist.error().message().find("播放列表"), std::string::npos) << playlist.error().message();
  EXPECT_FALSE(fs::exists(dir / "out/180p"));
  // A file that became a playlist after its probe: ffmpeg refuses it without reading what it names.
  auto probe = ProbeFile(nullptr, opt.Transcode.FFprobe, dir / "clip.ts");
  ASSERT_TRUE(probe.ok()) << probe.error().message();
  opt.SourceProbe = *probe;
  test::OpenWatch watch(dir / "clip.ts");
  auto swapped = Encode(nullptr, dir / "link.mp4", dir / "out", nullptr, opt);
  ASSERT_FALSE(swapped.ok());
  EXPECT_TRUE(swapped.error().is<RefusedFormat>()) << swapped.error().message();
  EXPECT_EQ(watch.opens(), 0);
  opt.SourceProbe.reset();

  opt.Transcode.CRF = 0;
  auto noCrf = Encode(nullptr, dir / "clip.ts", dir / "out", nullptr, opt);
  ASSERT_FALSE(noCrf.ok());
  EXPECT_EQ(noCrf.error().message(), "服务器返回的转码设置不完整");
  EXPECT_FALSE(fs::exists(dir / "out/enc.key"));

  // The original profile copies an H.264 source and needs no CRF from the settings.
  opt.Profile = app::ParseProfile(R"({"mode":"original"})");
  test::makeClip(dir / "in.mp4", 160, 90, 2);
  auto original = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  ASSERT_TRUE(original.ok()) << original.error().message();
  ASSERT_EQ(original->Variants.size(), 1u);
  EXPECT_TRUE(original->Variants[0].Copy);
  EXPECT_EQ(original->Variants[0].Name, "90p");
  EXPECT_TRUE(original->Variants[0].Codecs.ends_with(",mp4a.40.2"));
}

TEST(EncodeTest, EveryToolRunReadsUnderTheLocalInputRule) {
  // Each ffmpeg and ffprobe run of an encode (probes, the encode, the segment and end checks of a
  // copied and an encoded rendition, sheets, cover) reads its file under the local-input rule.
  Scratch dir;
  test::makeClip(dir / "in.mp4", 320, 180, 2);
  const std::string log = dir / "runs.log";
  const auto wrap = [&](const std::string& name, const std::string& real) {
    const std::string path = dir / name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\nexec %s \"$@\"\n", log.c_str(), real.c_str());
    std::fclose(f);
    ::chmod(path.c_str(), 0755);
    return path;
  };
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  opt.Transcode.Mode = "auto";
  opt.Transcode.Renditions.front().Bitrate = "8000k";  // room for the source's stream: a copy
  opt.Transcode.FFmpeg = wrap("ffmpeg", opt.Transcode.FFmpeg);
  opt.Transcode.FFprobe = wrap("ffprobe", opt.Transcode.FFprobe);
  auto r = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_TRUE(r->Variants.front().Copy);
  std::ifstream runs(log);
  std::string line;
  int reads = 0;
  while (std::getline(runs, line)) {
    if (line.find(dir.path()) == std::string::npos && line.find(".ts") == std::string::npos) continue;
    ++reads;
    EXPECT_NE(line.find("-protocol_whitelist file"), std::string::npos) << line;
  }
  EXPECT_GT(reads, 4);
}

TEST(EncodeTest, TheLengthReadIsWhatTheVideoPromises) {
  // A picture track that ends before its sound: every rendition plays the sound to its end, and
  // that is the length registered; the cover comes from the picture's own length.
  Scratch dir;
  test::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i",
                "sine=duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", dir / "in.mp4"});
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  auto r = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_NEAR(r->Duration, 6, 0.1);
  for (const auto& v : r->Variants) {
    SCOPED_TRACE(v.Name);
    const auto played = test::playedStreams(test::servePlaylist(*r, v.Name));
    ASSERT_TRUE(played);
    EXPECT_NEAR(played->End, 6, 0.15);
  }
  EXPECT_EQ(r->Files.back().Path, "cover.jpg");
}

TEST(EncodeTest, InterlacedAndManyRateSourcesKeepTheirFrames) {
  // An interlaced stream the ladder would copy, and parts at 30, 15 and 24 fps: 50 and 138
  // frames come out, whole and never repeated to fill a base rate.
  Scratch dir;
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
  std::vector<std::string> interlaced = {"-f",           "lavfi",
                                         "-i",           "testsrc2=size=320x180:rate=50:duration=2",
                                         "-vf",          "tinterlace=mode=interleave_top",
                                         "-flags",       "+ilme+ildct",
                                         "-x264-params", "interlaced=1:tff=1"};
  interlaced.insert(interlaced.end(), h264.begin(), h264.end());
  interlaced.push_back(dir / "tff.mp4");
  test::ffmpeg(interlaced);
  std::vector<std::string> parts;
  for (const char* rate : {"30", "15", "24"})
    parts.insert(parts.end(),
                 {"-f", "lavfi", "-i", std::string("testsrc2=size=320x180:duration=2:rate=") + rate});
  parts.insert(parts.end(), {"-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]", "-map", "[v]",
                             "-fps_mode", "vfr", "-bf", "3"});
  parts.insert(parts.end(), h264.begin(), h264.end());
  parts.push_back(dir / "parts.mp4");
  test::ffmpeg(parts);

  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  opt.Transcode.Mode = "auto";
  opt.Transcode.Renditions.front().Bitrate = "8000k";
  // At the small settings' CRF 30 x264's artefacts on the stripes read as combing to idet on
  // some thread counts (x264 threads by cores): judge a picture encoded close to its source.
  for (auto& r : opt.Transcode.Renditions) r.CRF = 18;
  const struct Case {
    const char* file;
    int frames;
    bool copied;
  } cases[] = {{"tff.mp4", 50, false}, {"parts.mp4", 138, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = Encode(nullptr, dir / c.file, dir / "out", nullptr, opt);
    ASSERT_TRUE(r.ok()) << r.error().message();
    ASSERT_EQ(r->Variants.size(), 2u);
    EXPECT_EQ(r->Variants[0].Copy, c.copied);
    for (const auto& v : r->Variants) {
      SCOPED_TRACE(v.Name);
      const auto played = test::playedStreams(test::servePlaylist(*r, v.Name));
      ASSERT_TRUE(played);
      EXPECT_NEAR(played->Frames, c.frames, 2);
      // idet finds the test picture's fine stripes combed even when progressive: only the
      // interlaced source is judged by it.
      if (!c.copied) {
        EXPECT_LE(played->Interlaced, played->Frames / 10);
      }
    }
  }
}

TEST(EncodeTest, WatermarkMustBeAPicture) {
  Scratch dir("%3d 100% ");  // "%" in the folder must not become an output template
  test::makeClip(dir / "in.mp4", 320, 180, 1.5);
  test::ffmpeg({"-f", "lavfi", "-i", "color=c=white:size=64x32", "-frames:v", "1", "-f", "image2", "-c:v",
                "png", dir / "wm.img"});
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  opt.Transcode.Renditions.resize(1);
  Watermark wm;
  wm.Image = dir / "wm.img";
  wm.WidthRatio = 0.2;
  wm.Opacity = 0.5;
  opt.Watermark = wm;
  auto r = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_NEAR(framesOf(*r, "180p"), 38, 2);

  test::writeText(dir / "wm.img", "#EXTM3U\n#EXTINF:1,\n" + (dir / "in.mp4") + "\n");
  auto refused = Encode(nullptr, dir / "in.mp4", dir / "out", nullptr, opt);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().message().starts_with("ffmpeg 失败: exit status "))
      << refused.error().message();
  EXPECT_TRUE(refused.error().is<RefusedFormat>()) << refused.error().message();
}

TEST(EncodeTest, HdrSourceIsToneMappedToSdr) {
  Scratch dir;
  test::makeClip(
      dir / "hdr.mp4", 160, 96, 1.5, true,
      {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-pix_fmt",
       "yuv420p10le", "-color_trc", "smpte2084", "-color_primaries", "bt2020", "-colorspace", "bt2020nc"});
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  auto r = Encode(nullptr, dir / "hdr.mp4", dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_TRUE(r->HDR);
  ASSERT_EQ(r->Variants.size(), 1u);
  EXPECT_EQ(r->Variants[0].Name, "96p");
  EXPECT_TRUE(r->Variants[0].Codecs.starts_with("avc1.64")) << r->Variants[0].Codecs;
  EXPECT_NEAR(framesOf(*r, "96p"), 38, 2);
}

}  // namespace
}  // namespace tavo::transcode
