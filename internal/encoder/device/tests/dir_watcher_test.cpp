/*
 * Tests the device folder watcher: which names count as videos or unfinished downloads, when a
 * listed file becomes ready, which entries the walk skips, how a very large folder is cut short,
 * and which relative paths SafePath refuses. Each Scan is given its "now" explicitly, so file ages
 * come out exact. A watcher remembers what it saw between scans on the same instance, so the
 * readiness test reuses one object across three scans. The helpers at, names and find turn seconds
 * into watcher times and pick entries out of a scan result.
 */
#include "internal/encoder/device/dir_watcher.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "internal/app/video_file.h"
#include "internal/encoder/device/folder_scan.h"
#include "internal/encoder/device/tests/agent_fixture.h"

namespace tavo::encoder {
namespace {

using test::setMTime;
using test::TempDir;
using test::writeFile;
using Time = DirWatcher::Time;

// Turns whole Unix seconds into a watcher time point, so a scan runs at a fixed instant instead of
// the clock.
Time at(int64_t unixSeconds) {
  return Time(std::chrono::seconds(unixSeconds));
}

// Keeps the order Scan returned, so the newest-first ordering can be compared as a whole.
std::vector<std::string> names(const std::vector<app::DeviceFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.Name);
  return out;
}

// Returns the first entry with that name, or nullptr; callers dereference it directly, so a
// missing name crashes the test instead of failing one expectation.
const app::DeviceFile* find(const std::vector<app::DeviceFile>& files, const std::string& name) {
  for (const auto& f : files)
    if (f.Name == name) return &f;
  return nullptr;
}

TEST(DirWatcherTest, NameRules) {
  struct Case {
    const char* name;
    bool video;
    bool partial;
  };
  // The extension test ignores case ("A.MKV") and looks only at the last path component
  // ("a.mp4/readme" is not a video). "show.ts.1.mp4" is both a video and a partial download, so
  // the partial rule sees more than the final extension.
  const Case cases[] = {
      {"a.mp4", true, false},
      {"dir/A.MKV", true, false},
      {"x.rmvb", true, false},
      {"x.m2ts", false, false},
      {"x.f4v", false, false},
      {"notes.txt", false, false},
      {"noext", false, false},
      {"a.mp4/readme", false, false},
      {"a.mp4.part", false, true},
      {"a.MP4.crdownload", false, true},
      {"show.ts.1.mp4", true, true},
      {"x.td.cfg", false, true},
      {"x.baiduyun.p.downloading", false, true},
      {"x.!qb", false, true},
      {"dir.mp4.d/a.txt", false, false},
  };
  // Both predicates run on every name, and the name is streamed into any failure message.
  for (const Case& c : cases) {
    EXPECT_EQ(app::IsVideoFile(c.name), c.video) << c.name;
    EXPECT_EQ(IsTempDownload(c.name), c.partial) << c.name;
  }
}

// A file 130 s old is ready at first sight, while one 40 s old is not until a later scan finds it
// unchanged. Empty files and partial downloads are never ready, whatever their age.
TEST(DirWatcherTest, ReadinessByAgeAndStability) {
  TempDir dir;
  const int64_t now = 1'800'000'000;
  struct File {
    const char* name;
    std::size_t size;
    int64_t age;
  };
  // The age is how many seconds before now the file's mtime is set.
  const File files[] = {
      {"fresh.mp4", 10, 0},  {"young.mp4", 10, 40},     {"old.mp4", 10, 130},
      {"empty.mp4", 0, 500}, {"old.mp4.part", 10, 500}, {"growing.mkv", 10, 45},
  };
  for (const File& f : files) {
    writeFile(dir / f.name, f.size);
    setMTime(dir / f.name, now - f.age);
  }
  // The same instance serves all three scans, because readiness depends on what the earlier scans
  // recorded.
  DirWatcher w(dir.path());
  auto first = w.Scan(at(now));
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(find(*first, "fresh.mp4")->Ready);
  EXPECT_FALSE(find(*first, "young.mp4")->Ready);  // old enough, but not seen stable yet
  EXPECT_TRUE(find(*first, "old.mp4")->Ready);
  EXPECT_FALSE(find(*first, "empty.mp4")->Ready);
  EXPECT_FALSE(find(*first, "old.mp4.part")->Ready);

  // 30 s later: the unchanged file has been stable long enough; the one that grew starts again.
  writeFile(dir / "growing.mkv", 20);
  setMTime(dir / "growing.mkv", now - 45);
  auto second = w.Scan(at(now + 30));
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(find(*second, "young.mp4")->Ready);
  EXPECT_FALSE(find(*second, "growing.mkv")->Ready);
  EXPECT_FALSE(find(*second, "empty.mp4")->Ready);
  EXPECT_FALSE(find(*second, "old.mp4.part")->Ready);
  // fresh.mp4 went from 0 s to 30 s old with no change in between, which is enough for readiness
  // at the second scan.
  EXPECT_TRUE(find(*second, "fresh.mp4")->Ready);  // now 30 s old and unchanged for 30 s
  // Sixty seconds in, growing.mkv has been unchanged since the second scan, 30 s earlier, so it is
  // ready now.
  auto third = w.Scan(at(now + 60));
  EXPECT_TRUE(find(*third, "growing.mkv")->Ready);
}

// Hidden files and hidden folders, non-video names, symlinks to files or folders, and a folder
// named like a video all stay out of the list. Names are relative paths with "/".
TEST(DirWatcherTest, WalkSkipsHiddenLinksAndOtherFiles) {
  TempDir dir;
  TempDir outside;
  writeFile(dir / "b.mp4", 5);
  writeFile(dir / "sub/c.mov", 5);
  writeFile(dir / ".hidden.mp4", 5);
  writeFile(dir / ".cache/d.mp4", 5);
  writeFile(dir / "notes.txt", 5);
  writeFile(outside / "e.mp4", 5);
  std::filesystem::create_directory_symlink(outside.path(), dir / "linked");
  std::filesystem::create_symlink(outside / "e.mp4", dir / "link.mp4");
  std::filesystem::create_directory(dir / "folder.mp4");
  setMTime(dir / "b.mp4", 1000);
  setMTime(dir / "sub/c.mov", 3000);

  DirWatcher w(dir.path());
  auto files = w.Scan(at(5000));
  ASSERT_TRUE(files.ok());
  // c.mov has mtime 3000 and b.mp4 has 1000, so c.mov comes first.
  EXPECT_EQ(names(*files), (std::vector<std::string>{"sub/c.mov", "b.mp4"}));  // newest first
  EXPECT_EQ(find(*files, "b.mp4")->MTime, 1000);
  EXPECT_EQ(find(*files, "b.mp4")->Size, 5);

  // A watched folder that is itself a link lists nothing; a missing one fails.
  std::filesystem::create_directory_symlink(dir.path(), outside / "watch");
  // The watched root is itself a symlink here: the scan succeeds but lists nothing. A missing root
  // or a root that is a file makes Scan fail.
  auto viaLink = DirWatcher(outside / "watch").Scan(at(5000));
  ASSERT_TRUE(viaLink.ok());
  EXPECT_TRUE(viaLink->empty());
  EXPECT_FALSE(DirWatcher(dir / "missing").Scan(at(5000)).ok());
  EXPECT_FALSE(DirWatcher(dir / "b.mp4").Scan(at(5000)).ok());
}

// The folder holds 6000 videos with mtimes 1000 to 6999. The scan returns 5000 entries headed by
// v04999, so the walk stops after the first 5000 names it meets, not after the 5000 newest.
TEST(DirWatcherTest, LargeFolderStopsTheWalkAndKeepsTheNewest) {
  TempDir dir;
  // Names sort in creation order; later names are newer.
  for (int i = 0; i < 6000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "v%05d.mp4", i);
    // One byte each, so no file is left out as empty.
    std::ofstream(dir / name).put('x');
    setMTime(dir / name, 1000 + i);
  }
  DirWatcher w(dir.path());
  auto files = w.Scan(at(100000));
  ASSERT_TRUE(files.ok());
  EXPECT_EQ(files->size(), 5000u);
  EXPECT_EQ(files->front().Name, "v04999.mp4");

  FolderScan scan(std::make_shared<DirWatcher>(dir.path()), std::chrono::seconds(20));
  auto listed = scan.scan(at(100000));
  // FolderScan trims the watcher's 5000 entries to kMaxListed, newest first. Ending at v03000
  // after starting at v04999 means 2000 consecutive files.
  ASSERT_EQ(listed.size(), FolderScan::kMaxListed);
  EXPECT_EQ(listed.front().Name, "v04999.mp4");
  EXPECT_EQ(listed.back().Name, "v03000.mp4");
}

// SafePath maps a path relative to the watched folder to a canonical absolute path. It refuses
// empty, absolute, backslash, drive-style, "..", embedded-NUL, escaping-link, non-video, missing
// and directory paths.
TEST(DirWatcherTest, SafePathRefusals) {
  TempDir dir;
  TempDir outside;
  writeFile(dir / "a.mp4", 3);
  writeFile(dir / "sub/b.mkv", 3);
  writeFile(dir / "notes.txt", 3);
  writeFile(outside / "secret.mp4", 3);
  std::filesystem::create_symlink(outside / "secret.mp4", dir / "escape.mp4");
  std::filesystem::create_directory_symlink(outside.path(), dir / "out");
  std::filesystem::create_symlink(dir / "a.mp4", dir / "inner.mp4");
  std::filesystem::create_directory(dir / "dir.mp4");

  struct Case {
    std::string path;
    bool ok;
  };
  // The NUL case is built with an explicit length of 7, so the string really holds the NUL and the
  // trailing "x".
  const Case cases[] = {
      {"a.mp4", true},       {"sub/b.mkv", true},
      {"inner.mp4", true},  // a link inside the folder to a file inside it
      {"", false},           {"/etc/passwd.mp4", false},
      {"\\a.mp4", false},    {"sub/../a.mp4", false},
      {"a..mp4", false},  // ".." anywhere, even inside a name
      {"c:a.mp4", false},    {std::string("a.mp4\0x", 7), false},
      {"escape.mp4", false}, {"out/secret.mp4", false},
      {"notes.txt", false},  {"missing.mp4", false},
      {"dir.mp4", false},
  };
  DirWatcher w(dir.path());
  for (const Case& c : cases) {
    auto got = w.SafePath(c.path);
    EXPECT_EQ(got.has_value(), c.ok) << c.path;
  }
  // A link inside the folder resolves to its target's canonical path, not to the link's own path.
  EXPECT_EQ(*w.SafePath("inner.mp4"), std::filesystem::canonical(dir / "a.mp4").string());
}

}  // namespace
}  // namespace tavo::encoder
