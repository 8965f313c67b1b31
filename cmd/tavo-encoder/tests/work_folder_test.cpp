/*
 * Tests for the work-folder helpers. Each test gets a fresh scratch folder under the test temp
 * folder. The tests check that defaultWorkDir follows TMPDIR, then XDG_CACHE_HOME, then HOME. They
 * also check that ensurePrivateFolder creates a missing folder with mode 0700, accepts it again,
 * and refuses a symbolic link or a folder owned by another user.
 */
#include "cmd/tavo-encoder/work_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;

class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at once from sharing a folder, and
    // remove_all clears anything left over under the same name.
    root_ = fs::path(::testing::TempDir()) / ("work-folder-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(WorkFolderTest, DefaultFollowsTmpdirElseTheUserCache) {
  setenv("TMPDIR", "/t", 1);
  EXPECT_EQ(defaultWorkDir(), "/t/tavo-encoder");
  // An empty TMPDIR counts as unset, so the cache variable is used next.
  setenv("TMPDIR", "", 1);
  setenv("XDG_CACHE_HOME", "/c", 1);
  EXPECT_EQ(defaultWorkDir(), "/c/tavo-encoder");
  unsetenv("XDG_CACHE_HOME");
  setenv("HOME", "/h", 1);
  EXPECT_EQ(defaultWorkDir(), "/h/.cache/tavo-encoder");
  unsetenv("TMPDIR");
}

TEST_F(WorkFolderTest, MissingFolderIsCreatedPrivate) {
  fs::path dir = root_ / "tavo-encoder";
  ASSERT_TRUE(ensurePrivateFolder(dir.string()).ok());
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second call on the folder that now exists also succeeds.
  EXPECT_TRUE(ensurePrivateFolder(dir.string()).ok());
}

TEST_F(WorkFolderTest, SymbolicLinkIsRefusedAndNothingWritten) {
  fs::path target = root_ / "elsewhere";
  fs::create_directories(target);
  fs::path link = root_ / "tavo-encoder";
  fs::create_directory_symlink(target, link);
  Error err = ensurePrivateFolder(link.string());
  ASSERT_FALSE(err.ok());
  EXPECT_NE(err.message().find("符号链接"), std::string::npos);
  // Nothing was written through the link: its target is still empty.
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(WorkFolderTest, FolderOfAnotherUserIsRefused) {
  // Handing a folder to another uid needs root, so the test is skipped for other users.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  fs::path dir = root_ / "tavo-encoder";
  fs::create_directories(dir);
  // This gives the folder to a uid that differs from the running user's, so the owner check must
  // fail.
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  Error err = ensurePrivateFolder(dir.string());
  ASSERT_FALSE(err.ok());
  EXPECT_NE(err.message().find("不属于当前用户"), std::string::npos);
}

}  // namespace
}  // namespace tavo::cmd
