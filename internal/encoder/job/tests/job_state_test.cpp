/*
 * Tests for the job's saved state, its fingerprint, the cleaning of old job folders and the folder
 * lock. State tests save a jobState into a temporary folder, compare state.json byte for byte and
 * reload it with loadState. One test kills a separately spawned writer mid-save to check that a
 * reader only ever finds a whole state. Fingerprint tests change one input at a time. Lock tests
 * use one or two holders, one of them on a thread.
 */
#include "internal/encoder/job/job_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <fstream>
#include <thread>

#include "internal/encoder/job/clean_old_jobs.h"
#include "internal/encoder/job/job_fingerprint.h"
#include "internal/encoder/job/job_lock.h"
#include "internal/encoder/testing/dev_fixture.h"

extern char** environ;

namespace tavo::encoder {
namespace {

using test::TempDir;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JobStateTest, SavesSevenKeysCompactlyWithMode0600) {
  TempDir dir;
  // The fields fill, in order, the seven keys expected below; the title's angle brackets show how
  // such characters are escaped.
  jobState s{"0123456789abcdef0123", "k", "encoded", "v9", "/a/b.mp4", "T<1>", 123};
  s.save(dir.path());
  EXPECT_EQ(readFile(dir / "state.json"),
            R"({"fingerprint":"0123456789abcdef0123","key_hex":"k","phase":"encoded","vid":"v9",)"
            R"("src_path":"/a/b.mp4","title":"T\u003c1\u003e","src_size":123})");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "state.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "state.json.tmp"));

  // Reloading with the same fingerprint gives back the saved values, the title unescaped.
  jobState back = loadState(dir.path(), "0123456789abcdef0123");
  EXPECT_EQ(back.VID, "v9");
  EXPECT_EQ(back.Title, "T<1>");
}

TEST(JobStateTest, ForeignOrBrokenStatesGiveAFreshOne) {
  TempDir dir;
  // Three texts that must each be ignored: another job's fingerprint, text that is not JSON, and a
  // vid of the wrong type.
  for (std::string text : {std::string(R"({"fingerprint":"other","vid":"v1"})"), std::string("{broken"),
                           std::string(R"({"fingerprint":"fp","vid":7})")}) {
    std::ofstream(dir / "state.json") << text;
    jobState s = loadState(dir.path(), "fp");
    EXPECT_EQ(s.Fingerprint, "fp") << text;
    EXPECT_EQ(s.VID, "") << text;
  }
  // A leftover of a crash, with a careless mode, is overwritten and tightened.
  std::ofstream(dir / "state.json.tmp") << "junk";
  ::chmod((dir / "state.json.tmp").c_str(), 0644);
  // The save must succeed over the leftover temporary file and be readable afterwards.
  jobState{"fp", "", "", "v2", "", "", 0}.save(dir.path());
  EXPECT_EQ(loadState(dir.path(), "fp").VID, "v2");
}

TEST(JobStateTest, KilledWriterLeavesAWholeState) {
  TempDir dir;
  std::string writer = STATE_WRITER_PATH;
  for (int round = 0; round < 15; ++round) {
    pid_t pid = 0;
    // The program at STATE_WRITER_PATH gets the folder as its only argument; const_cast is needed
    // because posix_spawn takes non-const strings.
    char* argv[] = {writer.data(), const_cast<char*>(dir.path().c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid, writer.c_str(), nullptr, nullptr, argv, environ), 0);
    // The wait grows from 5 ms to 47 ms over the fifteen rounds, so the kills land at different
    // points of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 3));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!std::filesystem::exists(dir / "state.json")) continue;  // killed before the first rename
    jobState s = loadState(dir.path(), "fp");
    // Wherever the kill landed, the file holds one state whole: a key of all 'a' with phase
    // transcoding, or all 'b' with encoded, never a mix.
    EXPECT_TRUE(s.KeyHex == std::string(32, 'a') || s.KeyHex == std::string(32, 'b'))
        << readFile(dir / "state.json");
    EXPECT_EQ(s.Phase, s.KeyHex[0] == 'a' ? "transcoding" : "encoded");
  }
}

JobOptions options(const std::string& input) {
  JobOptions o;
  o.Server = "https://video.example";
  o.Input = input;
  return o;
}

TEST(JobFingerprintTest, SameJobOnlyWhenEverythingMeetsAgain) {
  TempDir dir;
  std::string file = dir / "a.mp4";
  std::ofstream(file) << "video";
  // An empty settings object and a local file give 20 lowercase hex characters, the same again on
  // a second call.
  std::string first = jobFingerprint("{}", options(file));
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(jobFingerprint("{}", options(file)), first);
  EXPECT_NE(jobFingerprint(R"({"HLSTime":6})", options(file)), first);

  // The access time is left alone and only the modification time changes, so the file's time alone
  // must change the fingerprint.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 5}};
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
  EXPECT_NE(jobFingerprint("{}", options(file)), first);

  JobOptions link = options("https://site.example/v/1");
  JobOptions titled = link;
  titled.Title = "另一个标题";
  EXPECT_NE(jobFingerprint("{}", link), jobFingerprint("{}", titled));
  JobOptions preset = link;
  preset.Preset = "veryslow";
  EXPECT_NE(jobFingerprint("{}", link), jobFingerprint("{}", preset));
  EXPECT_EQ(jobFolderName(first), "job-" + first);
}

class CleanOldJobsTest : public ::testing::Test {
 protected:
  // Creates a folder or a one-byte file under the work folder, dated hoursOld hours back.
  std::string make(const std::string& name, bool folder, int hoursOld) {
    std::string path = work_ / name;
    if (folder)
      std::filesystem::create_directories(path);
    else
      std::ofstream(path) << "x";
    age(path, hoursOld);
    return path;
  }
  // Sets both times to hoursOld hours before now in whole seconds; AT_SYMLINK_NOFOLLOW dates a
  // symlink itself, not its target.
  static void age(const std::string& path, int hoursOld) {
    auto when = std::chrono::system_clock::now() - std::chrono::hours(hoursOld);
    struct timespec t {
      std::chrono::system_clock::to_time_t(when), 0
    };
    struct timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  TempDir work_;
};

TEST_F(CleanOldJobsTest, RemovesOnlyOurStaleUnlockedFolders) {
  std::string hex = "0123456789abcdef0123";
  // The 41-hour folder must go while the 39-hour one stays, so the test needs kJobMaxAge to lie
  // between the two.
  std::string stale = make("job-" + hex, true, 41);
  std::ofstream(stale + "/state.json") << "{}";
  // Writing state.json moved the folder's modification time to now, so the folder is aged again.
  age(stale, 41);
  std::string young = make("job-aaaaaaaaaaaaaaaaaaaa", true, 39);
  // The entries from here on are old but must be kept: the running job, a locked folder, a plain
  // file, names that are not 20 lowercase hex digits or lack the prefix, and a symlink.
  std::string current = make("job-bbbbbbbbbbbbbbbbbbbb", true, 100);
  std::string locked = make("job-cccccccccccccccccccc", true, 100);
  std::string plainFile = make("job-dddddddddddddddddddd", false, 100);
  std::string foreign = make("job-photos", true, 100);
  std::string upper = make("job-0123456789ABCDEF0123", true, 100);
  std::string other = make("src-v1.mp4", false, 100);
  std::string target = make("elsewhere", true, 0);
  std::filesystem::create_directory_symlink(target, work_ / "job-eeeeeeeeeeeeeeeeeeee");
  age(work_ / "job-eeeeeeeeeeeeeeeeeeee", 100);

  Result<JobLock> lock = JobLock::acquire(locked);
  ASSERT_TRUE(lock.ok());
  cleanOldJobs(work_.path(), current, kJobMaxAge);

  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const std::string& kept : {young, current, locked, plainFile, foreign, upper, other, target})
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  EXPECT_TRUE(std::filesystem::is_symlink(work_ / "job-eeeeeeeeeeeeeeeeeeee"));
}

TEST(JobLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  {
    Result<JobLock> first = JobLock::acquire(dir.path());
    ASSERT_TRUE(first.ok());
    Result<JobLock> second = JobLock::acquire(dir.path());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().message(), kJobBusy);
  }
  // Once the first lock has left its scope the folder can be locked again; a folder that does not
  // exist cannot be.
  EXPECT_TRUE(JobLock::acquire(dir.path()).ok());
  EXPECT_FALSE(JobLock::acquire(dir / "missing").ok());
}

// A start right after a stop meets the stopped run still pausing: a holder that lets go within the
// wait is waited for; one that keeps the folder, or a cancel, ends the wait.
TEST(JobLockTest, WaitsABoundedTimeForTheHolderToLetGo) {
  using namespace std::chrono_literals;
  // Each case gives how long the holder keeps the lock, how long the second acquire may wait,
  // whether the holder cancels instead of letting go, and the expected error (empty for success).
  struct Case {
    const char* name;
    std::chrono::milliseconds holdFor;
    std::chrono::milliseconds wait;
    bool cancel;
    std::string error;
  } cases[] = {
      {"let go within the wait", 300ms, 5000ms, false, ""},
      {"kept past the wait", 3000ms, 300ms, false, kJobBusy},
      {"cancelled while waiting", 3000ms, 5000ms, true, "操作已取消"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The first lock lives on the heap so the holder thread can release it with reset.
    auto held = std::make_unique<Result<JobLock>>(JobLock::acquire(dir.path()));
    ASSERT_TRUE(held->ok());
    auto ctx = Context::withCancel(Context::background());
    // Sleeps in 10 ms steps until its deadline or a stop request; in the cancel case it cancels
    // the context at 300 ms and keeps the lock.
    std::jthread holder([&held, &ctx, &c](std::stop_token stop) {
      auto until = std::chrono::steady_clock::now() + (c.cancel ? 300ms : c.holdFor);
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
      if (c.cancel) {
        ctx->cancel();
        return;
      }
      held.reset();
    });
    Result<JobLock> second = JobLock::acquire(ctx, dir.path(), c.wait);
    // Stopping the holder as soon as the acquire returns keeps the 3000 ms holds from stretching
    // the test; outside the cancel case the holder then resets the lock before the next case.
    holder.request_stop();
    holder.join();
    if (c.error.empty()) {
      EXPECT_TRUE(second.ok()) << second.error().message();
    } else {
      ASSERT_FALSE(second.ok());
      EXPECT_EQ(second.error().message(), c.error);
    }
  }
}

}  // namespace
}  // namespace tavo::encoder
