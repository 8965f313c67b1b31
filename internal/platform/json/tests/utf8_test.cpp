#include "internal/platform/json/utf8.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

constexpr const char* kFFFD = "\xEF\xBF\xBD";

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Utf8Test, ValidTextIsUnchanged) {
  for (std::string s : {"", "plain", "中文标题", "😀 emoji", "\x7f", "\xC2\x80", "\xEF\xBF\xBF",
                        "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
    EXPECT_EQ(sanitizeUtf8(s), s) << s;
  }
}

// One replacement for every byte that starts no valid sequence, never one per run of them.
TEST(Utf8Test, EachBadByteBecomesOneReplacement) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\xFF"
       "b",
       std::string("a") + kFFFD + "b"},
      {"\xE4\xB8", repeat(kFFFD, 2)},  // a Chinese character cut after two bytes
      {"\xE4\xB8"
       "x",
       repeat(kFFFD, 2) + "x"},
      {"\xC0\xAF", repeat(kFFFD, 2)},          // overlong "/"
      {"\xE0\x80\xAF", repeat(kFFFD, 3)},      // overlong three-byte form
      {"\xED\xA0\x80", repeat(kFFFD, 3)},      // encoded surrogate
      {"\xF4\x90\x80\x80", repeat(kFFFD, 4)},  // above U+10FFFF
      {"\xF5\x80\x80\x80", repeat(kFFFD, 4)},
      {"\x80", kFFFD},                                  // stray continuation byte
      {"\xE4\xB8\xAD\xE4", std::string("中") + kFFFD},  // tail of a byte-cut message
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavo
