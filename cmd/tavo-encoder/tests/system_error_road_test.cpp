// System errors as the built tavo-encoder reports them to a person: in Chinese, from the house's
// table, never glibc's English words. A link downloaded onto a full disk (a small tmpfs, as root)
// and a default work folder below a plain file.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/encoder/testing/small_disk.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "errors-session-41c7";

using test::SmallDisk;

class SystemErrorRoadTest : public test::RoadFixture {
 protected:
  void SetUp() override {
    // About 2 MB: far more than the small disk holds.
    startRoad(
        "system-error-road", kSession, settings(2, R"([{"name": "180p", "height": 180, "bitrate": "250k"}])"),
        "clip.mp4", "640x360", 4,
        {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  }

  // The "msg" of the run's last line, which must be an error ending it with exit code 1. Without
  // a work folder the run takes its default one, in TMPDIR.
  std::string errorOf(const std::string& workDir, const std::string& input, const std::string& tmpdir = "") {
    std::vector<std::string> argv = {kEncoder,          "run",      "-server",         apiURL(), "-ffmpeg",
                                     test::kFFmpegPath, "-ffprobe", test::kFFprobePath};
    if (!workDir.empty()) argv.insert(argv.end(), {"-work", workDir});
    argv.push_back(input);
    test::EnvChanges env = {{"TAVO_SESSION", kSession}};
    if (!tmpdir.empty()) env["TMPDIR"] = tmpdir;
    auto r = test::run(argv, env);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    const auto lines = events(r.out);
    if (lines.empty() || lines.back()["event"] != "error") {
      ADD_FAILURE() << r.out << r.err;
      return "";
    }
    return lines.back()["msg"];
  }
};

TEST_F(SystemErrorRoadTest, FullDiskUnderALinkDownloadIsToldInChinese) {
  ASSERT_GT(fs::file_size(clip()), 1u << 20);
  fs::copy_file(clip(), media() + "/film.mp4");
  SmallDisk disk(work(), 256 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string msg = errorOf(work(), storageURL() + "/media/film.mp4");
  // The download stops at its disk's reserve, or, past it, at the write the disk refuses: Chinese either way.
  EXPECT_NE(msg.find("磁盘空间不足"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("No space"), std::string::npos) << msg;
}

TEST_F(SystemErrorRoadTest, DefaultWorkFolderBelowAPlainFileIsToldInChinese) {
  const std::string file = root() + "/plain";
  std::ofstream(file) << "x";
  EXPECT_EQ(errorOf("", clip(), file),
            "临时目录不能用：" + file + "/tavo-encoder（路径中有一部分不是文件夹）");
}

}  // namespace
}  // namespace tavo::cmd
