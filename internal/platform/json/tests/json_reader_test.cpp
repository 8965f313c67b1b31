/*
 * Tests parse on ordered trees: UTF-8 and surrogate repair, duplicate keys, key order, refused
 * inputs reported as errors rather than exceptions, number kinds, and the size and depth caps.
 * stringOf wraps parse for cases that expect a single string value, and it fails the test on any
 * parse error.
 */
#include "internal/platform/json/json_reader.h"

#include <gtest/gtest.h>

namespace tavo::json {
namespace {

using nlohmann::ordered_json;

std::string stringOf(std::string_view text) {
  Result<ordered_json> r = parse(text);
  EXPECT_TRUE(r.ok()) << text << ": " << r.error().message();
  // Returns a marker instead of throwing when the text fails or holds a non-string, so a bad case
  // shows up as one mismatch and the loop goes on.
  return r.ok() && r->is_string() ? r->get<std::string>() : "<none>";
}

TEST(JsonReaderTest, InvalidUtf8BecomesReplacementPerByte) {
  EXPECT_EQ(stringOf("\"a\xFF"
                     "b\""),
            "a\xEF\xBF\xBD"
            "b");
  // Two bytes that begin a three-byte sequence but lack its end each get their own replacement,
  // not one for the pair.
  EXPECT_EQ(stringOf("\"\xE4\xB8\""), "\xEF\xBF\xBD\xEF\xBF\xBD");
  Result<ordered_json> r = parse("{\"k\xC0\":\"v\"}");
  ASSERT_TRUE(r.ok());
  // Repair applies to object keys too, because prepare rewrites the whole text before the strict
  // parser sees it.
  EXPECT_TRUE(r->contains("k\xEF\xBF\xBD"));
}

TEST(JsonReaderTest, UnpairedSurrogateEscapesBecomeReplacement) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\udc00x")", "\xEF\xBF\xBDx"},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\uD83D\uDE00")", "😀"},
      {R"("\ud800\ud83d\ude00")", "\xEF\xBF\xBD😀"},
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},  // an emoji cut in half by the sender
      {R"("\\ud800")", "\\ud800"},      // an escaped backslash, not an escape
      {R"("\"\ud800")", "\"\xEF\xBF\xBD"},
      {R"("\u4e2d\u6587")", "中文"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringOf(c.in), c.out) << c.in;
}

TEST(JsonReaderTest, DuplicateKeysKeepTheLastValue) {
  Result<ordered_json> r = parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["a"], 3);
  EXPECT_EQ(r->size(), 2u);

  // With nlohmann::json the keys are sorted, so "a" comes first and "b" keeps its last value, 4.
  Result<nlohmann::json> sorted = parse<nlohmann::json>(R"({"b":1,"a":2,"b":4})");
  ASSERT_TRUE(sorted.ok());
  EXPECT_EQ(sorted->dump(), R"({"a":2,"b":4})");
}

TEST(JsonReaderTest, OrderedTreeKeepsTextOrder) {
  Result<ordered_json> r = parse(R"({"z":1,"a":2,"m":3})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->begin().key(), "z");
}

TEST(JsonReaderTest, RefusedTextsGiveErrorsNotExceptions) {
  // Empty input, trailing text, bad or short escapes, single quotes, a raw control byte in a
  // string and a number too large for a double all have to come back as errors.
  for (std::string_view bad : {"", " ", "{", "tru", "{} x", "[1,]", "{'a':1}", "\"\\x\"", "\"\\u12\"",
                               "1e400", "-1e400", "[\"a\" \"b\"]", "\"unterminated", "{\"a\"}", "\"\x01\""}) {
    Result<ordered_json> r = parse(bad);
    EXPECT_FALSE(r.ok()) << bad;
    EXPECT_FALSE(r.error().message().empty());
  }
}

TEST(JsonReaderTest, NumbersKeepTheirKind) {
  // 18446744073709551616 is one past the largest uint64, so it is kept as a float; -0 compares
  // equal to the integer 0.
  Result<ordered_json> r = parse(R"([3, -3, 3.0, 1e3, 18446744073709551615, 18446744073709551616, -0])");
  ASSERT_TRUE(r.ok());
  const ordered_json& a = *r;
  EXPECT_TRUE(a[0].is_number_unsigned());
  EXPECT_TRUE(a[1].is_number_integer());
  EXPECT_TRUE(a[2].is_number_float());
  EXPECT_TRUE(a[3].is_number_float());
  EXPECT_TRUE(a[4].is_number_unsigned());
  EXPECT_TRUE(a[5].is_number_float());
  EXPECT_EQ(a[6], 0);
}

TEST(JsonReaderTest, SizeCap) {
  // The text is 102 bytes. A cap of exactly its length passes, while one byte less, or one
  // trailing space over the cap, fails: the cap counts raw input.
  std::string text = "\"" + std::string(100, 'x') + "\"";
  EXPECT_TRUE(parse(text, text.size()).ok());
  EXPECT_FALSE(parse(text, text.size() - 1).ok());
  EXPECT_FALSE(parse(text + " ", text.size()).ok());
}

TEST(JsonReaderTest, NestingDepthIsCapped) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // kMaxDepth open brackets are allowed; one more makes prepare refuse the text.
  EXPECT_TRUE(parse(nested(kMaxDepth)).ok());
  EXPECT_FALSE(parse(nested(kMaxDepth + 1)).ok());
  // Brackets inside strings, escaped quotes included, are text and do not count.
  std::string inString = "[\"\\\"" + std::string(kMaxDepth + 5, '[') + "\"]";
  Result<ordered_json> r = parse(inString);
  ASSERT_TRUE(r.ok()) << r.error().message();
  // The decoded string is the escaped quote plus kMaxDepth+5 brackets, so kMaxDepth+6 characters.
  EXPECT_EQ((*r)[0].get<std::string>().size(), static_cast<std::size_t>(kMaxDepth + 6));
}

}  // namespace
}  // namespace tavo::json
