/*
 * Tests LineSplitter, which turns byte chunks into lines passed to a callback, cutting lines
 * longer than a limit into pieces. It also tests TailBuffer, which keeps only the last bytes
 * appended to it and starts them on a whole UTF-8 character. The split helper feeds each chunk in
 * order and then calls finish, which delivers a last line that has no newline.
 */
#include "internal/platform/process/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/platform/process/tail_buffer.h"

namespace tavo::process {
namespace {

// The default limit of 1 MiB is far above the test lines, so only LongLinesArriveInPieces sees
// lines cut.
std::vector<std::string> split(const std::vector<std::string>& chunks, std::size_t maxLine = 1 << 20) {
  std::vector<std::string> lines;
  LineSplitter splitter(maxLine, [&](std::string_view l) { lines.emplace_back(l); });
  for (const std::string& c : chunks) splitter.feed(c);
  splitter.finish();
  return lines;
}

TEST(LineSplitterTest, SameLinesWhereverTheStreamIsCut) {
  const std::string text = "out_time_us=1\r\n\nprogress=continue\nlast";
  const std::vector<std::string> want = {"out_time_us=1", "", "progress=continue", "last"};
  EXPECT_EQ(split({text}), want);
  // Every pair of cut points i ≤ j is tried, empty pieces included. A "\r\n" split across two
  // chunks must still end one line, with no stray \r left on it.
  for (std::size_t i = 0; i <= text.size(); ++i)
    for (std::size_t j = i; j <= text.size(); ++j)
      EXPECT_EQ(split({text.substr(0, i), text.substr(i, j - i), text.substr(j)}), want) << i << "," << j;
}

TEST(LineSplitterTest, EndingNewlineGivesNoEmptyLastLine) {
  EXPECT_EQ(split({"a\nb\n"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split({"\n"}), (std::vector<std::string>{""}));
  EXPECT_TRUE(split({""}).empty());
  // A lone \r at the very end is dropped as well, so "a\r" gives "a".
  EXPECT_EQ(split({"a\r"}), (std::vector<std::string>{"a"}));
}

TEST(LineSplitterTest, LongLinesArriveInPieces) {
  const std::vector<std::string> want = {"abcd", "ef", "ghij", "k"};
  // With a limit of 4, "abcdef" comes out as "abcd" then "ef", whether it arrives whole or in
  // pieces.
  EXPECT_EQ(split({"abcdef\nghij\nk"}, 4), want);
  EXPECT_EQ(split({"ab", "cd", "ef\ngh", "ij", "\nk"}, 4), want);
  // A line exactly as long as the limit stays one line, however it arrives.
  EXPECT_EQ(split({"abcd\n"}, 4), (std::vector<std::string>{"abcd"}));
  // A full buffer followed by the newline must not yield an extra empty line.
  EXPECT_EQ(split({"abcd", "\n"}, 4), (std::vector<std::string>{"abcd"}));
}

TEST(TailBufferTest, KeepsLastBytesStartingOnACharacter) {
  TailBuffer small(10);
  small.append("short");
  EXPECT_FALSE(small.truncated());
  EXPECT_EQ(small.take(), "short");

  TailBuffer tail(7);
  std::string all;
  for (int i = 0; i < 500; ++i) {
    // "a中" is 4 bytes and "开始" 6, so a 7-byte tail can start inside a character. Its leftover
    // bytes are dropped, keeping at least 5 bytes and a first byte that is not a continuation
    // byte.
    const std::string piece = i % 3 ? "开始" : "a中";
    tail.append(piece);
    all += piece;
  }
  EXPECT_TRUE(tail.truncated());
  const std::string kept = tail.take();
  EXPECT_TRUE(all.ends_with(kept));
  EXPECT_GE(kept.size(), 5u);
  EXPECT_NE(static_cast<unsigned char>(kept.front()) & 0xC0, 0x80);

  // Exactly the limit is not truncation; one more byte pushes out the first.
  TailBuffer exact(4);
  exact.append("abcd");
  EXPECT_FALSE(exact.truncated());
  exact.append("e");
  EXPECT_EQ(exact.take(), "bcde");
  EXPECT_TRUE(exact.truncated());
}

}  // namespace
}  // namespace tavo::process
