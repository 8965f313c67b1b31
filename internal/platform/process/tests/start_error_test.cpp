/*
 * Tests that a program that cannot be started comes back as an error holding a StartError, not as
 * an exit status. The StartError carries the errno, and the error message names the program and
 * the cause. The fixture writes a script without execute permission and a script whose #! line
 * names an interpreter that does not exist. The cases also check that a failed start leaves
 * nothing registered and no child to reap.
 */
#include "internal/platform/process/start_error.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "internal/platform/process/process_registry.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/tests/child_script.h"
#include "internal/platform/process/tests/scratch_dir.h"

namespace tavo::process {
namespace {

using test::ScratchDir;
using test::sh;

namespace fs = std::filesystem;

class StartErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A mode of 0644 makes exec fail with EACCES.
    dir_.write("plain", "#!/bin/sh\necho hi\n", 0644);
    // The file exists, but exec fails with ENOENT because its interpreter is missing, and the
    // message reports a missing program file.
    dir_.write("badinterp", "#!/nonexistent/interp\n", 0755);
  }
  ScratchDir dir_;
  const fs::path& root_ = dir_.path();
};

// A directory given as the program also fails with EACCES. The message names it by the last part
// of its path.
TEST_F(StartErrorTest, CouldNotStartIsAnErrorNotAnExit) {
  const struct {
    std::string program;
    int code;
    std::string message;
  } cases[] = {
      {"/nonexistent/ffmpeg", ENOENT, "无法启动 ffmpeg：找不到程序文件 /nonexistent/ffmpeg"},
      {"tavo-no-such-program", ENOENT, "无法启动 tavo-no-such-program：在 PATH 里找不到这个程序"},
      {(root_ / "plain").string(), EACCES,
       "无法启动 plain：没有执行权限（" + (root_ / "plain").string() + "）"},
      {root_.string(), EACCES,
       "无法启动 " + root_.filename().string() + "：没有执行权限（" + root_.string() + "）"},
      {(root_ / "badinterp").string(), ENOENT,
       "无法启动 badinterp：找不到程序文件 " + (root_ / "badinterp").string()},
  };
  for (const auto& c : cases) {
    Command cmd;
    cmd.program = c.program;
    auto r = run(Context::background(), cmd);
    ASSERT_FALSE(r.ok()) << c.program;
    const StartError* e = r.error().find<StartError>();
    ASSERT_NE(e, nullptr) << c.program;
    EXPECT_EQ(e->code, c.code) << c.program;
    EXPECT_EQ(r.error().message(), c.message);
  }
  // An empty registry, and waitpid(-1, WNOHANG) returning −1 since no child exists, show that no
  // failed start left a process behind.
  EXPECT_EQ(ProcessRegistry::global().size(), 0u);
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // nothing left to reap
}

// A missing working folder is reported as a StartError with ENOENT, not as a child that exited.
TEST_F(StartErrorTest, MissingWorkingDirectoryIsAStartError) {
  Command cmd = sh("echo hi");
  cmd.dir = (root_ / "missing").string();
  auto r = run(Context::background(), cmd);
  ASSERT_FALSE(r.ok());
  ASSERT_TRUE(r.error().is<StartError>());
  EXPECT_EQ(r.error().find<StartError>()->code, ENOENT);
  EXPECT_EQ(r.error().message(), "无法启动 sh：无法进入工作目录 " + cmd.dir + "（文件不存在）");
}

}  // namespace
}  // namespace tavo::process
