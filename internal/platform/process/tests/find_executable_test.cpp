/*
 * Tests findExecutable, which turns a program name into a path by searching PATH. The fixture
 * builds a scratch folder holding copies in folders a, b and rel, some executable and some not.
 * Each test points PATH at chosen folders, and TearDown restores PATH and the working folder
 * afterwards. The cases cover search order, skipping non-executables and directories, refusing
 * relative or empty PATH entries, and returning names with a slash unchanged.
 */
#include "internal/platform/process/find_executable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "internal/platform/process/tests/scratch_dir.h"

namespace tavo::process {
namespace {

using test::ScratchDir;

namespace fs = std::filesystem;

// A scratch folder with a few candidate programs and PATH pointed at it.
class FindExecutableTest : public ::testing::Test {
 protected:
  // PATH and the working folder are saved before any test changes them, so TearDown can put both
  // back.
  void SetUp() override {
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    old_cwd_ = fs::current_path();
    fs::create_directories(dir_ / "a" / "tavo-t-dir");
    // tavo-t-plain is 0644 in a but 0755 in b, so a result from b shows that a was skipped.
    // tavo-t-rel sits in rel and at the root, so any relative PATH entry that was honoured would
    // find one.
    for (const auto& [name, mode] : {std::pair{"a/tavo-t-tool", 0755},
                                     {"b/tavo-t-tool", 0755},
                                     {"a/tavo-t-plain", 0644},
                                     {"b/tavo-t-plain", 0755},
                                     {"rel/tavo-t-rel", 0755},
                                     {"tavo-t-rel", 0755}})
      dir_.write(name, "#!/bin/sh\n", mode);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::current_path(old_cwd_);
  }
  void setPath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  ScratchDir dir_;
  // A reference into dir_; it is declared after dir_, so dir_ is already built when it binds.
  const fs::path& root_ = dir_.path();
  std::string old_path_;
  fs::path old_cwd_;
};

TEST_F(FindExecutableTest, ResolvesThroughPathInOrder) {
  const std::string a = (root_ / "a").string(), b = (root_ / "b").string();
  setPath(a + ":" + b);
  EXPECT_EQ(findExecutable("tavo-t-tool"), a + "/tavo-t-tool");
  // Not executable in the first folder, a directory of that name: both skipped.
  EXPECT_EQ(findExecutable("tavo-t-plain"), b + "/tavo-t-plain");
  EXPECT_EQ(findExecutable("tavo-t-dir"), "");
  EXPECT_EQ(findExecutable("tavo-t-missing"), "");
  EXPECT_EQ(findExecutable(""), "");
  // With b listed first, b's copy wins, and the trailing slash on b's entry must not give a
  // doubled slash in the result.
  setPath(b + "/:" + a);
  EXPECT_EQ(findExecutable("tavo-t-tool"), b + "/tavo-t-tool");
}

TEST_F(FindExecutableTest, NeverFindsProgramsThroughTheCurrentFolder) {
  fs::current_path(root_);
  // "" and "::" hold empty entries, which by POSIX convention mean the current folder; like "rel",
  // "./rel" and ".", each must find nothing.
  for (const char* path : {"rel", "./rel", ".", "", ":rel:", "::"}) {
    setPath(path);
    EXPECT_EQ(findExecutable("tavo-t-rel"), "") << "PATH=" << path;
  }
}

// Names with a slash are returned as given without checking that they exist, as "/nowhere/x"
// shows.
TEST_F(FindExecutableTest, NamesWithASlashComeBackAsTheyAre) {
  setPath((root_ / "a").string());
  EXPECT_EQ(findExecutable("./tavo-t-tool"), "./tavo-t-tool");
  EXPECT_EQ(findExecutable("sub/tavo-t-tool"), "sub/tavo-t-tool");
  EXPECT_EQ(findExecutable("/nowhere/x"), "/nowhere/x");
}

TEST_F(FindExecutableTest, FindsSystemShell) {
  // Falls back to /usr/bin:/bin when the saved PATH was unset or empty.
  setPath(old_path_.empty() ? "/usr/bin:/bin" : old_path_);
  const std::string sh = findExecutable("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(sh.front(), '/');
  EXPECT_EQ(::access(sh.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace tavo::process
