/*
 * Tests outputTail, which trims Unicode white space from both ends of a text and then keeps at
 * most limit bytes of its end. When it cuts, it puts "…" in front and drops the leftover bytes of
 * any character the cut split. For example, "汉字汉字" with limit 4 keeps one byte of 汉 plus 字; that
 * byte goes, giving "…字".
 */
#include "internal/platform/process/output_tail.h"

#include <gtest/gtest.h>

namespace tavo::process {
namespace {

struct TailCase {
  const char* text;
  std::size_t limit;
  const char* want;
};

TEST(OutputTailTest, TrimsAndKeepsTheEnd) {
  const TailCase cases[] = {
      {"  hello \n", 10, "hello"},
      {"\t\v\f\r\n x \r\n", 10, "x"},
      {"\u3000\u00a0text\u2003\u0085\u2028\u205f", 10, "text"},
      {"abc\u200b", 10, "abc\u200b"},  // a zero-width space is not white space
      {"", 5, ""},
      {" \t\n ", 5, ""},
      {"abc", 3, "abc"},
      {"abcdef", 3, "…def"},
      {"  abcdef  ", 3, "…def"},  // trimmed before measuring
      {"ab", 0, "…"},
      {"汉字汉字", 6, "…汉字"},
      {"汉字汉字", 4, "…字"},  // the cut lands inside 汉: its leftover byte goes too
      {"汉字汉字", 5, "…字"},
      {"line one\nline two\nerror: 无法打开", 12, "…无法打开"},
  };
  for (const TailCase& c : cases)
    EXPECT_EQ(outputTail(c.text, c.limit), c.want) << "text: " << c.text << " limit: " << c.limit;
}

// Each "编码失败e" is 13 bytes. A split character leaves at most two stray bytes, so the kept part
// holds between limit − 2 and limit bytes.
TEST(OutputTailTest, LongTailIsValidUtf8OfBoundedSize) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "编码失败e";
  for (std::size_t limit : {500u, 501u, 502u, 503u, 800u}) {
    const std::string tail = outputTail(text, limit);
    ASSERT_TRUE(tail.starts_with("…"));
    const std::string rest = tail.substr(std::string("…").size());
    EXPECT_LE(rest.size(), limit);
    EXPECT_GE(rest.size(), limit - 2);
    EXPECT_TRUE(text.ends_with(rest));
    EXPECT_NE(static_cast<unsigned char>(rest.front()) & 0xC0, 0x80) << limit;
  }
}

}  // namespace
}  // namespace tavo::process
