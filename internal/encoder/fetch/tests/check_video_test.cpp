/*
 * Checks that checkVideo passes a real MP4 clip and refuses both an HTML page and an M3U playlist,
 * each saved under a .mp4 name, with the same message prefix.
 */
#include "internal/encoder/fetch/check_video.h"

#include <gtest/gtest.h>

#include "internal/encoder/fetch/tests/fetch_fixture.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::encoder {
namespace {

class CheckVideoTest : public test::FetchTest {};

TEST_F(CheckVideoTest, VideosPassOthersAreRefused) {
  std::filesystem::create_directories(dir_);
  auto clip = dir_ / "clip.mp4";
  test::writeFile(clip, test::Media::get().mp4);
  EXPECT_FALSE(checkVideo(Context::background(), test::kFFprobePath, clip.string()));

  auto text = dir_ / "download.mp4";
  test::writeFile(text, "<html>not a video</html>");
  Error e = checkVideo(Context::background(), test::kFFprobePath, text.string());
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.message().starts_with("下载的文件不是视频: ")) << e.message();

  // A "video" that is a playlist of local files would make ffmpeg read them.
  auto playlist = dir_ / "list.mp4";
  // The playlist names the genuine clip by its absolute path, so its content alone, not its name
  // or what it points at, gets it refused.
  test::writeFile(playlist, "#EXTM3U\n#EXTINF:2,\n" + clip.string() + "\n#EXT-X-ENDLIST\n");
  Error p = checkVideo(Context::background(), test::kFFprobePath, playlist.string());
  ASSERT_TRUE(p);
  EXPECT_TRUE(p.message().starts_with("下载的文件不是视频: ")) << p.message();
}

}  // namespace
}  // namespace tavo::encoder
