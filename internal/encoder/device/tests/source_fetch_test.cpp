/*
 * Tests fetchSource, which downloads an original held by the server into the work folder as
 * "src-<vid><ext>". The tests cover resuming with ranges after drops or stalls, restarting when a
 * range reply is wrong, the texts for each failure, the file time, and refusing to write through a
 * link. The fixture writes one 3 MiB patterned original before each test, and every case registers
 * it with the server under kVid. The case names show how each DeviceSource makes the server
 * misbehave, and each fetch builds a fresh AgentCore from the fixture's options.
 */
#include "internal/encoder/device/source_fetch.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "internal/encoder/device/tests/agent_fixture.h"

namespace tavo::encoder {
namespace {

using devserver::DeviceSource;
using test::TempDir;

// A well-formed id. The capitalised "ABC123def456" and the short "abc" are refused without any
// request.
constexpr const char* kVid = "abc123def456";
// 3 << 20 is 3145728 bytes, so "half" in the cases below is 1572864.
constexpr std::size_t kSize = 3 << 20;

// Reads the whole file as bytes, giving an empty string when it cannot be opened.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SourceFetchTest : public test::AgentFixture {
 protected:
  void SetUp() override {
    AgentFixture::SetUp();
    std::string bytes(kSize, '\0');
    // Each byte is (i * 7919) >> 5 cut to a char, so neighbouring offsets differ. For example, i =
    // 1 gives 247. A resumed piece placed at the wrong offset therefore fails the whole-file
    // comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
    std::ofstream(original_.path() + "/src.bin", std::ios::binary) << bytes;
    expected_ = bytes;
  }

  // Only the stall test may see a stall: with the short window of the quick timings a loaded
  // machine that leaves the transfer unscheduled for a moment makes an extra attempt.
  Result<std::string> fetch(const app::DeviceTask& t) {
    // A 30 s stall window here keeps a stall out of every test that does not ask for one.
    WatchTimings timings = test::quickTimings();
    timings.sourceStall = std::chrono::seconds(30);
    AgentCore core(options(), timings);
    return fetchSource(Context::background(), core, t);
  }
  // Defaults to kVid with the upper-case ".MP4", which the path checks expect to become ".mp4".
  app::DeviceTask task(std::string vid = kVid, std::string ext = ".MP4") {
    app::DeviceTask t;
    t.ID = "s1";
    t.Kind = "source";
    t.SrcVID = std::move(vid);
    t.Ext = std::move(ext);
    return t;
  }
  // Counts only GETs of kVid's source path; callers clear the log first so each case counts from
  // zero.
  int requests() { return state().log.count("GET", std::string("/api/device/source/") + kVid); }
  // Lists the work folder, so the failure cases can show that nothing was left behind.
  std::vector<std::string> sourceFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(work_.path()))
      out.push_back(e.path().filename());
    return out;
  }

  TempDir original_;
  std::string expected_;
};

TEST_F(SourceFetchTest, ResumesAndRestartsAsTheServerAnswers) {
  struct Case {
    const char* name;
    DeviceSource source;
    int requests;
  };
  const std::int64_t half = kSize / 2;
  // Request counts: a whole reply takes 1, a drop resumed by range takes 2, and a range answered
  // with the whole file also takes 2 because the whole body is used. A range that starts at the
  // wrong byte takes 3 because that reply is thrown away. Two drops take 3.
  const Case cases[] = {
      {"whole", {"", 0, 0, 0, 0}, 1},
      {"dropped at half, resumed with a range", {"", half, 1, 0, 0}, 2},
      {"range answered with the whole file", {"", half, 1, 1, 0}, 2},
      {"range answered from the wrong byte", {"", half, 1, 0, 1}, 3},
      {"dropped twice", {"", 1000, 2, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().log.clear();
    DeviceSource s = c.source;
    s.Path = original_.path() + "/src.bin";
    state().devices.addSource(kVid, s);
    auto got = fetch(task());
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(*got, work_.path() + "/src-" + std::string(kVid) + ".mp4");
    EXPECT_TRUE(readFile(*got) == expected_);
    EXPECT_EQ(requests(), c.requests);
    // The downloaded file ends with exactly owner read and write, mode 0600.
    EXPECT_EQ(std::filesystem::status(*got).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

// With the quick timings' short stall window, 64 KiB followed by silence ends an attempt. Two such
// stalls and then a full resume make 3 requests. The 15 s context bounds the test.
TEST_F(SourceFetchTest, AStalledBodyIsABrokenAttemptAndResumes) {
  // 64 KiB, then silence on an open connection: the next attempt asks for the rest.
  DeviceSource s{original_.path() + "/src.bin", 64 << 10};
  s.Stalls = 2;
  state().devices.addSource(kVid, s);
  AgentCore core(options(), test::quickTimings());
  auto got = fetchSource(Context::withTimeout(Context::background(), std::chrono::seconds(15)), core, task());
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_TRUE(readFile(*got) == expected_);
  EXPECT_EQ(requests(), 3);
}

TEST_F(SourceFetchTest, FailuresAndTheirTexts) {
  state().devices.addSource(kVid, {original_.path() + "/src.bin"});
  struct Case {
    const char* name;
    std::function<void()> arrange;
    app::DeviceTask task;
    std::string error;
    int requests;
  };
  // Bad ids fail before any request. A 404 or 409 fails after one request without retrying. A 503
  // on every attempt gives up after 8 requests.
  const Case cases[] = {
      {"bad id", [] {}, task("ABC123def456"), "视频编号不对", 0},
      {"short id", [] {}, task("abc"), "视频编号不对", 0},
      {"no longer offered", [&] { fault("/api/device/source/*", "fail", 404); }, task(),
       "服务器不再提供这个原片（404）", 1},
      {"conflict", [&] { fault("/api/device/source/*", "fail", 409); }, task(),
       "服务器不再提供这个原片（409）", 1},
      {"server errors every time", [&] { fault("/api/device/source/*", "fail", 503, 0); }, task(),
       "服务器返回 503", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().log.clear();
    state().faults.clear();
    c.arrange();
    auto got = fetch(c.task);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), c.error);
    EXPECT_EQ(requests(), c.requests);
    // A failed download leaves nothing behind.
    EXPECT_EQ(sourceFiles(), std::vector<std::string>{});
  }
  // Two server errors, then the file.
  state().faults.clear();
  // The fault answers 500 for two requests only, so the third request gets the file.
  fault("/api/device/source/*", "fail", 500, 2);
  state().log.clear();
  auto got = fetch(task("abc123def456", "mp4"));
  ASSERT_TRUE(got.ok()) << got.error().message();
  // The extension is taken only when it starts with a dot.
  EXPECT_EQ(*got, work_.path() + "/src-abc123def456");  // "mp4" without a dot is no extension
  EXPECT_EQ(requests(), 3);
}

// Each case downloads twice and checks that both copies carry the same seconds and zero
// nanoseconds. That holds both when the server's Last-Modified is used and when no usable time
// arrives, which gives 0.
TEST_F(SourceFetchTest, EveryDownloadOfOneSourceCarriesTheSameTime) {
  // A stopped task finds its kept job again only by the file's path, size and time.
  const std::string original = original_.path() + "/src.bin";
  state().devices.addSource(kVid, {original});
  struct Case {
    const char* name;
    bool withoutDate;
    int64_t served;  // the original's time, which the stand-in sends as Last-Modified
    int64_t mtime;
  };
  const Case cases[] = {
      {"the server's Last-Modified", false, 1700000000, 1700000000},
      {"a reply without one", true, 1700000000, 0},
      // The year 2400: in nanoseconds beyond 64 bits, so no usable time.
      {"a Last-Modified past 2262", false, 13569465600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::setMTime(original, c.served);
    for (int download = 0; download < 2; ++download) {
      // The fault is set again for each download because it answers one request; its body is the
      // original's bytes, sent without Last-Modified.
      if (c.withoutDate) fault("/api/device/source/*", "fail", 200, 1, 0, expected_);
      auto got = fetch(task());
      ASSERT_TRUE(got.ok()) << got.error().message();
      EXPECT_TRUE(readFile(*got) == expected_);
      struct stat st {};
      ASSERT_EQ(::stat(got->c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, c.mtime);
      EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    }
  }
}

// A symlink already sits where the download goes. The result must be a regular file with the right
// bytes, and the link's target must keep "keep".
TEST_F(SourceFetchTest, ReplacesAnOldFileAndNeverFollowsALink) {
  state().devices.addSource(kVid, {original_.path() + "/src.bin"});
  TempDir elsewhere;
  const std::string target = elsewhere / "victim";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, work_ / "src-abc123def456.mp4");
  auto got = fetch(task());
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_FALSE(std::filesystem::is_symlink(*got));
  EXPECT_EQ(readFile(target), "keep");
  EXPECT_TRUE(readFile(*got) == expected_);
}

}  // namespace
}  // namespace tavo::encoder
