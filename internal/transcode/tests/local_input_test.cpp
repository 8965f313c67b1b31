/*
 * Tests the rules that decide which ffmpeg demuxers and playlists may read a local source. Every
 * demuxer the installed ffprobe lists must be classed as either reading one file or opening
 * further files. Refusals are recognized from ffmpeg's error output and turned into RefusedFormat
 * errors. Packaged playlists may name only plain files beside them. Finally, common containers are
 * checked to still decode with the local-input options in place.
 */
#include "internal/transcode/local_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "internal/platform/process/run.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

TEST(LocalInputTest, EveryDemuxerOfTheInstalledFFprobeIsJudged) {
  // A demuxer of a newer ffmpeg that is in neither list is refused until someone judges it.
  process::Command cmd;
  cmd.program = test::smallSettings().FFprobe;
  cmd.args = {"-hide_banner", "-demuxers"};
  // The first test needs a real ffprobe on the machine. The settings only supply its path.
  auto out = process::run(nullptr, cmd);
  ASSERT_TRUE(out.ok() && out->status.success());
  std::istringstream lines(out->output);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string flags, name;
    // Only rows whose flag column is exactly D count as demuxers. Headers, blank lines and lines
    // with any other flag are skipped.
    if (!(fields >> flags >> name) || flags != "D") continue;
    ++seen;
    // The two predicates must disagree, so every listed demuxer falls into exactly one class and a
    // new one cannot sit in both or neither.
    EXPECT_NE(readsOneFile(name), opensFurtherFiles(name)) << name;
    // Any demuxer named with _pipe must also be accepted as a still-picture reader, which is the
    // same list the watermark input is limited to.
    if (name.ends_with("_pipe")) {
      EXPECT_TRUE(readsStillPictures(name)) << name;
    }
  }
  // More than 100 rows guards against a listing that could not be parsed yet still passes the
  // loop.
  EXPECT_GT(seen, 100);
  for (const char* name : {"hls", "dash", "concat", "image2", "imf", "vobsub", "mlv", "lavfi", "sdp"}) {
    EXPECT_TRUE(opensFurtherFiles(name)) << name;
    EXPECT_FALSE(readsOneFile(name)) << name;
  }
  for (const char* name : {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "mpegts", "avi", "flv", "rm", "asf"})
    EXPECT_TRUE(readsOneFile(name)) << name;
}

TEST(LocalInputTest, RefusalsReadFromTheErrorOutput) {
  const struct Case {
    std::string output;
    std::string name;  // empty: no refusal
    std::string text;
  } cases[] = {
      {"[hls @ 0x55c5246a4dc0] Format not on whitelist 'a,b'\nx.mp4: Invalid argument\n", "hls",
       "这个文件是播放列表或索引（hls），会读取电脑上别的文件，不能当作视频"},
      {"[in#0 @ 0x1] x\n[concat @ 0x2] Format not on whitelist 'a'\n", "concat",
       "这个文件是播放列表或索引（concat），会读取电脑上别的文件，不能当作视频"},
      {"[newfmt @ 0x3] Format not on whitelist 'a'\n", "newfmt", "不支持这种文件格式（newfmt）"},
      {"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x4] moov atom not found\nx.mp4: Invalid data\n", "", ""},
      {"Format not on whitelist", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    auto name = refusedFormatName(c.output);
    if (c.name.empty()) {
      EXPECT_FALSE(name) << *name;
      continue;
    }
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, c.name);
    Error e = refusal(*name);
    ASSERT_TRUE(e.is<RefusedFormat>());
    EXPECT_EQ(e.find<RefusedFormat>()->Name, c.name);
    EXPECT_EQ(e.message(), c.text);
  }
}

TEST(LocalInputTest, PackagePlaylistsNameOnlyTheFilesBesideThem) {
  const std::string head = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:2\n";
  const struct Case {
    const char* what;
    std::string playlist;
    std::optional<std::string> refused;  // the name refused; none: accepted
  } cases[] = {
      {"TS with its key",
       head + "#EXT-X-KEY:METHOD=AES-128,URI=\"key\",IV=0x0\n#EXTINF:2.0,\n00000.ts\n\n"
              "#EXTINF:2.0,\r\n00010.ts\r\n#EXT-X-ENDLIST\n",
       std::nullopt},
      {"fMP4",
       head + "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n#EXTINF:2,\n00000.m4s\n",
       std::nullopt},
      {"absolute path", head + "#EXTINF:2,\n/home/u/private.ts\n", "/home/u/private.ts"},
      {"parent folder", head + "#EXTINF:2,\n../other/00000.ts\n", "../other/00000.ts"},
      {"the folder itself", head + "#EXTINF:2,\n..\n", ".."},
      {"backslash", head + "#EXTINF:2,\n..\\x.ts\n", "..\\x.ts"},
      {"protocol", head + "#EXTINF:2,\nfile:x.ts\n", "file:x.ts"},
      {"cut by a NUL byte", head + "#EXTINF:2," + std::string(1, '\0') + "/etc/x.ts\n", "/etc/x.ts"},
      {"cut by a carriage return", head + "#EXTINF:2,\r/etc/x.ts\n", "/etc/x.ts"},
      {"key elsewhere", head + "#EXT-X-KEY:METHOD=AES-128,URI=\"/etc/k\"\n#EXTINF:2,\na.ts\n", "/etc/k"},
      {"unquoted key", head + "#EXT-X-KEY:METHOD=AES-128,URI=/etc/k,IV=0x0\n", "/etc/k"},
      {"second URI", head + "#EXT-X-KEY:KEYFORMAT=\"URI=key\",URI=\"/etc/k\"\n", "/etc/k"},
      {"map elsewhere", head + "#EXT-X-MAP:uri=\"data:x\"\n", "data:x"},
      {"empty key", head + "#EXT-X-KEY:METHOD=AES-128,URI=\"\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Error e = checkPackagePlaylist(c.playlist);
    if (!c.refused) {
      EXPECT_FALSE(e) << e.message();
      continue;
    }
    EXPECT_EQ(e.message(), "播放列表指向别处的文件: " + *c.refused);
  }
}

TEST(LocalInputTest, OrdinaryMediaStillReads) {
  test::Scratch dir;
  const auto settings = test::smallSettings();
  for (const char* name : {"a.mp4", "a.mkv", "a.ts", "a.flv", "a.avi"}) {
    SCOPED_TRACE(name);
    // Each clip is half a second of 160×90 test video made by ffmpeg. The container is chosen from
    // the file extension.
    test::makeClip(dir / name, 160, 90, 0.5);
    process::Command cmd;
    cmd.program = settings.FFmpeg;
    cmd.args = {"-v", "error", "-nostdin"};
    for (const auto& a : localInputOptions()) cmd.args.push_back(a);
    // Decoding to the null muxer reads every packet, so a demuxer the options refuse fails the
    // run.
    cmd.args.insert(cmd.args.end(), {"-i", dir / name, "-f", "null", "-"});
    auto out = process::run(nullptr, cmd);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out->status.success()) << out->errorTail;
  }
}

}  // namespace
}  // namespace tavo::transcode
