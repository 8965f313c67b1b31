/*
 * Tests the hex encoders on edge bytes, pointer input and appending.
 */
#include "internal/platform/base/hex.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(HexTest, TwoLowerCaseDigitsPerByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string("\0\x0f\xf0\xff", 4), "000ff0ff"},
      {"AZaz", "415a617a"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(lowerHex(in), want);

  const unsigned char digest[] = {0xde, 0xad, 0xbe, 0xef};
  // Only the first three bytes are encoded, so the fourth is ignored.
  EXPECT_EQ(lowerHex(digest, 3), "deadbe");
  std::string out = "\\u00";
  appendLowerHex(out, "\x1f");
  // Appending keeps the existing prefix unchanged.
  EXPECT_EQ(out, "\\u001f");
}

}  // namespace
}  // namespace tavo
