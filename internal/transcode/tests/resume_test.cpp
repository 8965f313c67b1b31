/*
 * Tests PrepareResume on scratch folders of HLS renditions. The rendition helper writes a playlist
 * listing some segments and puts only the first few on disk. The tests expect three things. Every
 * playlist is cut back to a common count without ENDLIST. Later segments, unlisted segments and
 * other folders are removed. When too little can be kept, or an output cannot be resumed,
 * PrepareResume returns 0 and removes every rendition folder.
 */
#include "internal/transcode/resume.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

namespace fs = std::filesystem;
using test::Scratch;

// Builds an h264 output named after its rendition folder, with other fields left at their
// defaults.
Output ts(std::string name) {
  Output o;
  o.Name = std::move(name);
  o.Codec = "h264";
  return o;
}

// A rendition folder whose playlist lists `listed` segments of which the first `complete` exist.
void rendition(const Scratch& dir, const std::string& name, int listed, int complete) {
  fs::create_directories(dir / name);
  std::string m3u8 = "#EXTM3U\n#EXT-X-TARGETDURATION:6\n";
  for (int i = 0; i < listed; ++i) {
    char seg[16];
    std::snprintf(seg, sizeof seg, "%05d.ts", i);
    m3u8 += "#EXTINF:6.000000,\n" + std::string(seg) + "\n";
    // Segments past `complete` stay listed but get no file, like a run stopped partway through.
    if (i < complete) test::writeText(dir / (name + "/" + seg), "x");
  }
  test::writeText(dir / (name + "/index.m3u8"), m3u8 + "#EXT-X-ENDLIST\n");
}

TEST(ResumeTest, KeepsAllButTheLastTwoOfTheShortestRendition) {
  Scratch dir;
  rendition(dir, "1080p", 9, 7);
  rendition(dir, "720p", 9, 9);
  rendition(dir, "480p", 8, 8);
  test::writeText(dir / "1080p/00012.ts", "stale");
  fs::create_directories(dir / "thumbs");
  // The shortest rendition is 1080p with 7 complete segments. Keeping all but the last two gives
  // 5, so 00000 to 00004 survive in every rendition.
  EXPECT_EQ(PrepareResume(dir.path(), {ts("1080p"), ts("720p"), ts("480p")}), 5);
  const std::string kept = test::readText(dir / "720p/index.m3u8");
  EXPECT_EQ(kept.find("00005.ts"), std::string::npos);
  EXPECT_NE(kept.find("#EXTINF:6.000000,\n00004.ts\n"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("ENDLIST"), std::string::npos);
  // The cut playlist ends on the last kept entry, so later segments can be appended after it.
  EXPECT_TRUE(kept.ends_with("00004.ts\n"));
  EXPECT_FALSE(fs::exists(dir / "720p/00008.ts"));
  // 00012.ts was never listed, yet it is removed along with the dropped segments.
  EXPECT_FALSE(fs::exists(dir / "1080p/00012.ts"));
  EXPECT_TRUE(fs::exists(dir / "480p/00004.ts"));
  // A folder that no output names is also removed.
  EXPECT_FALSE(fs::exists(dir / "thumbs"));
}

TEST(ResumeTest, StartsAgainWhenLittleOrNothingCanBeKept) {
  struct Case {
    const char* what;
    int complete;
    bool hevc, copy, noPlaylist;
  } cases[] = {{"two complete segments", 2, false, false, false},
               {"an HEVC output", 9, true, false, false},
               {"a copied output", 9, false, true, false},
               {"a missing playlist", 9, false, false, true}};
  for (const auto& c : cases) {
    Scratch dir;
    rendition(dir, "720p", 9, 9);
    rendition(dir, "480p", 9, c.complete);
    Output second = ts("480p");
    if (c.hevc) second.Codec = "hevc";
    second.Copy = c.copy;
    if (c.noPlaylist) fs::remove(dir / "480p/index.m3u8");
    // With two complete segments, keeping all but two leaves none. HEVC, copied and playlist-less
    // outputs are refused outright.
    EXPECT_EQ(PrepareResume(dir.path(), {ts("720p"), second}), 0) << c.what;
    EXPECT_FALSE(fs::exists(dir / "720p")) << c.what;
    EXPECT_FALSE(fs::exists(dir / "480p")) << c.what;
  }

  // Kept segments that cannot be read as the key's stream cannot tell where the continued run
  // must start its clock: joining them would make a jump, so everything is made again.
  Scratch dir;
  rendition(dir, "720p", 9, 9);
  std::vector<double> starts;
  // A key of 16 'k' bytes cannot read the plain test segments, so nothing is kept and no start
  // times are reported.
  EXPECT_EQ(PrepareResume(dir.path(), {ts("720p")}, std::string(16, 'k'), &starts), 0);
  EXPECT_FALSE(fs::exists(dir / "720p"));
  EXPECT_TRUE(starts.empty());
}

}  // namespace
}  // namespace tavo::transcode
