/*
 * Tests encode on both tree kinds. It covers the escaping of strings and keys, key order, and
 * number layout, checked against fixed cases and a random sweep of bit patterns. It also checks
 * failure on NaN, infinities and binary values. text encodes a sorted tree and yields an empty
 * string on failure, so a bad case mismatches instead of crashing.
 */
#include "internal/platform/json/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace tavo::json {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::string text(const json& v) {
  Result<std::string> r = encode(v);
  EXPECT_TRUE(r.ok()) << r.error().message();
  return r.ok() ? *r : "";
}

TEST(JsonWriterTest, StringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b", R"("a\u003cb")"},
      {"<script>&amp;", R"("\u003cscript\u003e\u0026amp;")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x00\x01\x08\x0c\x1f", 5), R"("\u0000\u0001\u0008\u000c\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"中文 😀", "\"中文 😀\""},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       R"("a\u2028b\u2029")"},
      {"\xE2\x80\xA7", "\"\xE2\x80\xA7\""},  // U+2027 is not a line break
      {"a\xFF"
       "b",
       R"("a\ufffdb")"},
      {"\xE4\xB8", R"("\ufffd\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
  };
  // Each case is encoded as a string value, so the expected text carries the surrounding quotes.
  // In the last case, a three-byte sequence refused by the UTF-8 check yields one replacement per
  // byte.
  for (const auto& c : cases) EXPECT_EQ(text(json(c.in)), c.out) << c.in;
}

TEST(JsonWriterTest, KeysAreEscapedAndSortedByByte) {
  json v = {{"vid", "v1"}, {"title", "t"}, {"event", "done"}};
  // nlohmann::json keeps objects in a sorted map, so the output order does not follow the
  // initializer order.
  EXPECT_EQ(text(v), R"({"event":"done","title":"t","vid":"v1"})");

  json upload = {{"event", "progress"}, {"stage", "upload"}, {"p", 0.5},         {"done", 1},
                 {"total", 2},          {"bytes", 10},       {"total_bytes", 20}};
  EXPECT_EQ(
      text(upload),
      R"({"bytes":10,"done":1,"event":"progress","p":0.5,"stage":"upload","total":2,"total_bytes":20})");

  json mixed = {{"é", 1}, {"a", 2}, {"Z", 3}, {"<k>", 4}};
  // Byte order puts "<" (0x3C) before "Z" (0x5A) before "a" (0x61), with the multi-byte "é" after
  // all ASCII; keys are escaped the same way values are.
  EXPECT_EQ(text(mixed), "{\"\\u003ck\\u003e\":4,\"Z\":3,\"a\":2,\"é\":1}");
}

TEST(JsonWriterTest, OrderedTreesKeepInsertionOrder) {
  ordered_json v;
  v["fingerprint"] = "f";
  v["phase"] = "";
  v["vid"] = "";
  v["a"] = ordered_json::array({1, "x", nullptr, true, false});
  v["o"] = ordered_json::object();
  Result<std::string> r = encode(v);
  ASSERT_TRUE(r.ok());
  // Insertion order survives, and an empty object is written as {}.
  EXPECT_EQ(*r, R"({"fingerprint":"f","phase":"","vid":"","a":[1,"x",null,true,false],"o":{}})");
}

TEST(JsonWriterTest, Numbers) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {1.0, "1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {2, "2"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.125, "123456789.125"},
      {1e20, "100000000000000000000"},
      {123456789012345678901.0, "123456789012345680000"},
      {1152921504606846976.0, "1152921504606847000"},
      {9007199254740993.0, "9007199254740992"},
      {1e21, "1e+21"},
      {-1.5e300, "-1.5e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {1e-10, "1e-10"},
      {5e-324, "5e-324"},
  };
  // The cases reach every layout branch of appendDouble: zero-padded whole values, point inside
  // the digits, leading "0.", exponents at the 1e-6 and 1e21 bounds, and trimmed "e-0".
  // 9007199254740993 cannot be held exactly and prints as ...992.
  for (const auto& c : cases) EXPECT_EQ(text(json(c.in)), c.out) << c.out;

  // Integers never pass through appendDouble and keep every digit, including both 64-bit extremes.
  EXPECT_EQ(text(json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(text(json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(text(json(-1)), "-1");
}

// Every finite double comes back bit for bit, and only the very small and very large use exponents.
TEST(JsonWriterTest, DoublesReadBackExactly) {
  // A fixed seed keeps the sweep reproducible, and raw 64-bit patterns spread over the whole
  // exponent range and both signs.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    double x = std::bit_cast<double>(rng());
    // NaN and infinity patterns are skipped here; the next test covers them.
    if (!std::isfinite(x)) continue;
    Result<std::string> r = encode(json(x));
    ASSERT_TRUE(r.ok());
    double back = std::strtod(r->c_str(), nullptr);
    // Comparing bits rather than values also tells -0 apart from 0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(x)) << *r;
    double a = std::fabs(x);
    bool wantExponent = a != 0 && (a < 1e-6 || a >= 1e21);
    ASSERT_EQ(r->find('e') != std::string::npos, wantExponent) << *r;
    // An exponent after a minus sign is never zero-padded.
    ASSERT_EQ(r->find("e-0"), std::string::npos) << *r;
  }
}

TEST(JsonWriterTest, NonFiniteNumbersFailTheWholeText) {
  for (double x :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    json v = {{"event", "progress"}, {"p", x}};
    Result<std::string> r = encode(v);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error().message().empty());
  }
  // A NaN nested inside an array inside an object still fails the whole text.
  json nested = {{"a", json::array({1, json::object({{"b", std::nan("")}})})}};
  EXPECT_FALSE(encode(nested).ok());
  // The ordered_json overload goes through the same check.
  EXPECT_FALSE(encode(ordered_json(std::nan(""))).ok());
}

TEST(JsonWriterTest, BinaryValuesAreRefused) {
  // A binary value reaches append's default case.
  EXPECT_FALSE(encode(json::binary({1, 2, 3})).ok());
}

}  // namespace
}  // namespace tavo::json
