/*
 * Checks the whole-buffer writers against real pipes, a socket pair and a temporary file. Large
 * buffers must arrive intact across short writes, pwrite must leave the descriptor's offset alone,
 * and failures must carry the system's errno text.
 */
#include "internal/platform/base/write_all.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "internal/platform/base/errno_error.h"

namespace tavo {
namespace {

// A buffer several times a pipe's capacity, so the writer sees short writes and blocks.
std::string bigText() {
  // 1 MiB of a repeating a-z pattern, so a lost or repeated chunk shows up as a mismatch.
  std::string s(1 << 20, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

std::string drain(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

TEST(WriteAllTest, WritesEverythingThroughShortWrites) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const std::string text = bigText();
  std::string got;
  // The reader runs on its own thread; without it the writer would block for ever once the pipe is
  // full.
  std::thread reader([&] { got = drain(p[0]); });
  Error err = writeAll(p[1], text);
  ::close(p[1]);
  reader.join();
  ::close(p[0]);
  EXPECT_TRUE(err.ok()) << err.message();
  EXPECT_EQ(got, text);
}

TEST(WriteAllTest, SendsEverythingAndReportsAGonePeerWithoutSignal) {
  int s[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  const std::string text = bigText();
  std::string got;
  std::thread reader([&] { got = drain(s[1]); });
  Error err = sendAll(s[0], text);
  ::shutdown(s[0], SHUT_WR);
  reader.join();
  EXPECT_TRUE(err.ok()) << err.message();
  EXPECT_EQ(got, text);

  // With the peer closed a plain write would raise SIGPIPE and end the test binary.
  ::close(s[1]);
  Error gone = sendAll(s[0], "x");
  ::close(s[0]);
  EXPECT_EQ(gone.message(), errnoText(EPIPE));
}

TEST(WriteAllTest, WritesAtAnOffsetWithoutMovingTheDescriptor) {
  char path[] = "/tmp/write_all_test_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::unlink(path);
  ASSERT_TRUE(writeAll(fd, "0123456789").ok());
  ASSERT_TRUE(writeAllAt(fd, "ab", 3).ok());
  ASSERT_TRUE(writeAllAt(fd, "xyz", 12).ok());  // past the end leaves a hole of zeros
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
  char buf[32] = {};
  // 15 bytes: the file grew to 12 + 3 from the write past its end.
  ASSERT_EQ(::pread(fd, buf, sizeof buf, 0), 15);
  ::close(fd);
  EXPECT_EQ(std::string(buf, 15), std::string("012ab56789\0\0xyz", 15));
}

TEST(WriteAllTest, FailureCarriesTheSystemText) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[1]);
  const int readOnly = p[0];
  // The read end of a pipe refuses write with EBADF, and pwrite on a pipe fails with ESPIPE.
  EXPECT_EQ(writeAll(readOnly, "x").message(), errnoText(EBADF));
  EXPECT_EQ(writeAllAt(readOnly, "x", 0).message(), errnoText(ESPIPE));
  ::close(readOnly);
  // The descriptor is already closed, so ok here shows that an empty buffer makes no call at all.
  EXPECT_TRUE(writeAll(readOnly, "").ok());  // nothing to write touches nothing
}

TEST(ErrnoErrorTest, NamesWhatFailedInChinese) {
  EXPECT_EQ(errnoError(ENOENT, "读取文件失败", "/x/y").message(), "读取文件失败 /x/y: 文件不存在");
  EXPECT_EQ(errnoError(EACCES, "锁定任务文件夹失败").message(), "锁定任务文件夹失败: 没有权限");
  EXPECT_EQ(errnoError(EKEYEXPIRED, "打开失败").message(), "打开失败: 系统错误（错误码 127）");
}

}  // namespace
}  // namespace tavo
