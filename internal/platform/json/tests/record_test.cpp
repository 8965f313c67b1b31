/*
 * Tests the JSON record reader (decodeText) and writer (encodeRecord) against two sample records,
 * Settings and Profile. Each record's fields() template hands every key and member, in a fixed
 * order, to whatever visitor it is given. The reading tests cover case-insensitive key matching,
 * null handling, per-field type errors with their paths, and integer ranges. The writing tests
 * cover declaration-order output, kOmitEmpty and a full write-then-read round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"

namespace tavo::json {
namespace {

// A nested record, used both as a list element and as an object field; the defaulted == lets whole
// vectors and records be compared.
struct Rung {
  std::string name;
  std::int64_t height = 0;
  bool operator==(const Rung&) const = default;
  template <class F>
  void fields(F& f) {
    f("name", name);
    f("height", height);
  }
};

// Holds one member of each kind the reader handles: string, bool, int, int64, double, string list,
// record list, string map, optional, nested record and raw JSON.
struct Settings {
  std::string mode;
  bool hevc = false;
  int crf = 0;
  std::int64_t categoryId = 0;
  double fps = 0;
  std::vector<std::string> names;
  std::vector<Rung> rungs;
  std::map<std::string, std::string> tags;
  std::optional<bool> override;
  Rung top;
  nlohmann::ordered_json extra;
  bool operator==(const Settings&) const = default;
  template <class F>
  void fields(F& f) {
    f("mode", mode);
    f("hevc", hevc);
    f("crf", crf);
    // The JSON key differs from the member name; only the key passed to f is matched.
    f("category_id", categoryId);
    f("fps", fps);
    f("names", names);
    f("rungs", rungs);
    f("tags", tags);
    f("override", override);
    f("top", top);
    // An ordered_json keeps keys in input order, which is why the check below expects "z" before
    // "a".
    f("extra", extra);
  }
};

// With err given, the caller judges the result; otherwise any failure fails the test. The record
// is returned even after a failure, so tests can see which fields were still read.
Settings read(std::string_view text, Error* err = nullptr) {
  Settings s;
  Error e = decodeText(text, s);
  if (err) {
    *err = e;
  } else {
    EXPECT_TRUE(e.ok()) << text << ": " << e.message();
  }
  return s;
}

TEST(RecordReaderTest, ReadsEveryKindOfField) {
  // -9007199254740993 is one below -2^53 and has no exact double, so it only comes back equal if
  // it is read as an integer.
  Settings s = read(R"({"mode":"encode","hevc":true,"crf":23,"category_id":-9007199254740993,"fps":29.97,
    "names":["1080p","720p"],"rungs":[{"name":"720p","height":720},{"name":"480p","height":480}],
    "tags":{"rotate":"90","title":"片名"},"override":false,"top":{"name":"1080p","height":1080},
    "extra":{"z":1,"a":[true]}})");
  EXPECT_EQ(s.mode, "encode");
  EXPECT_TRUE(s.hevc);
  EXPECT_EQ(s.crf, 23);
  EXPECT_EQ(s.categoryId, -9007199254740993);
  EXPECT_DOUBLE_EQ(s.fps, 29.97);
  EXPECT_EQ(s.names, (std::vector<std::string>{"1080p", "720p"}));
  EXPECT_EQ(s.rungs, (std::vector<Rung>{{"720p", 720}, {"480p", 480}}));
  EXPECT_EQ(s.tags.at("title"), "片名");
  EXPECT_EQ(s.override, std::optional<bool>(false));
  EXPECT_EQ(s.top, (Rung{"1080p", 1080}));
  EXPECT_EQ(encode(s.extra).value(), R"({"z":1,"a":[true]})");
}

TEST(RecordReaderTest, MissingNullAndUnknownKeys) {
  // Unknown keys are skipped however deep they go, and a null for a plain string leaves its
  // default, so the whole record equals a default one.
  Settings s = read(R"({"mode":null,"unknown":{"deep":[1,2]},"rungs":null,"override":null,"top":null})");
  EXPECT_EQ(s, Settings{});

  // null clears lists, maps and optionals and leaves plain values alone.
  Settings filled;
  filled.mode = "copy";
  filled.names = {"a"};
  filled.tags = {{"k", "v"}};
  filled.override = true;
  Error e = decodeText(R"({"mode":null,"names":null,"tags":null,"override":null})", filled);
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(filled.mode, "copy");
  EXPECT_TRUE(filled.names.empty());
  EXPECT_TRUE(filled.tags.empty());
  EXPECT_FALSE(filled.override.has_value());
}

TEST(RecordReaderTest, KeysMatchWithoutRegardToCase) {
  EXPECT_EQ(read(R"({"MODE":"copy","Category_ID":7,"Top":{"NAME":"x"}})").categoryId, 7);
  EXPECT_EQ(read(R"({"MODE":"copy"})").mode, "copy");
  EXPECT_EQ(read(R"({"Top":{"NAME":"x"}})").top.name, "x");
  // The exact key wins wherever it stands; among case variants the last one does.
  EXPECT_EQ(read(R"({"Mode":"a","mode":"b","MODE":"c"})").mode, "b");
  // With no exact key, the last case variant ("Mode") is taken.
  EXPECT_EQ(read(R"({"MODE":"a","Mode":"b"})").mode, "b");
  // Only ASCII letters fold.
  EXPECT_EQ(read(R"({"modé":"a"})").mode, "");
}

// A wrong type skips only its own field: the first error is reported and every other field is read.
TEST(RecordReaderTest, WrongTypesSkipTheFieldAndReportTheFirst) {
  // path must appear in the error message with a space on each side.
  struct Case {
    const char* text;
    const char* path;
  } cases[] = {
      {R"({"mode":5,"crf":20})", "mode"},
      {R"({"hevc":"true","crf":20})", "hevc"},
      {R"({"hevc":1,"crf":20})", "hevc"},
      {R"({"crf":"20","fps":1})", "crf"},
      {R"({"crf":20.5,"fps":1})", "crf"},
      {R"({"crf":3.0,"fps":1})", "crf"},
      {R"({"crf":1e3,"fps":1})", "crf"},
      {R"({"fps":"1.5","crf":20})", "fps"},
      {R"({"names":"1080p","crf":20})", "names"},
      {R"({"rungs":{"name":"x"},"crf":20})", "rungs"},
      {R"({"rungs":[{"name":"a","height":"tall"}],"crf":20})", "rungs[0].height"},
      {R"({"tags":{"a":1},"crf":20})", "tags.a"},
      {R"({"top":[],"crf":20})", "top"},
      {R"({"override":"yes","crf":20})", "override"},
  };
  for (const auto& c : cases) {
    Error err;
    Settings s = read(c.text, &err);
    ASSERT_FALSE(err.ok()) << c.text;
    EXPECT_NE(err.message().find(std::string(" ") + c.path + " "), std::string::npos) << err.message();
    // Every case carries a second, valid field (crf 20 or fps 1); seeing it read shows the bad
    // field did not stop the rest.
    EXPECT_TRUE(s.crf == 20 || s.fps == 1) << c.text;
  }

  Error err;
  Settings s = read(R"({"names":["a",5,"c"],"crf":20})", &err);
  // The wrong element leaves an empty string in its slot, so the later element keeps its index.
  EXPECT_EQ(s.names, (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(s.crf, 20);
  EXPECT_NE(err.message().find("names[1]"), std::string::npos) << err.message();

  // Several wrong fields: the first in the record's own field order is reported.
  read(R"({"crf":true,"mode":7})", &err);
  EXPECT_NE(err.message().find(" mode "), std::string::npos) << err.message();
}

// The limits of crf's int and categoryId's int64; 18446744073709551616 is 2^64. A rejected value
// must leave its field at 0, which the sum below checks.
TEST(RecordReaderTest, IntegerRanges) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"crf":2147483647})", true},
      {R"({"crf":2147483648})", false},
      {R"({"crf":-2147483648})", true},
      {R"({"crf":-2147483649})", false},
      {R"({"category_id":9223372036854775807})", true},
      {R"({"category_id":9223372036854775808})", false},
      {R"({"category_id":-9223372036854775808})", true},
      {R"({"category_id":18446744073709551616})", false},
      {R"({"category_id":-0})", true},
  };
  for (const auto& c : cases) {
    Error err;
    Settings s = read(c.text, &err);
    EXPECT_EQ(err.ok(), c.ok) << c.text << " " << err.message();
    if (!c.ok) {
      EXPECT_EQ(s.crf + s.categoryId, 0) << c.text;
    }
  }
  EXPECT_EQ(read(R"({"fps":3})").fps, 3.0);
  // A double field also takes integers, even 2^64-1, which is above the int64 range.
  EXPECT_EQ(read(R"({"fps":18446744073709551615})").fps, 18446744073709551615.0);
}

TEST(RecordReaderTest, TopLevelAndSyntaxFailures) {
  Settings s;
  s.mode = "kept";
  EXPECT_FALSE(decodeText("not json", s).ok());
  EXPECT_FALSE(decodeText(R"({"mode":"x")", s).ok());
  // A syntax error leaves the record untouched.
  EXPECT_EQ(s.mode, "kept");

  Error e = decodeText("[1,2]", s);
  ASSERT_FALSE(e.ok());
  // The exact message for a non-object top level is fixed.
  EXPECT_EQ(e.message(), "JSON 的类型不对，应为对象");

  std::vector<Rung> list;
  // A top-level list of records is read too; keys missing from an element leave that element's
  // defaults.
  EXPECT_TRUE(decodeText(R"([{"name":"a"},{"height":2}])", list).ok());
  EXPECT_EQ(list, (std::vector<Rung>{{"a", 0}, {"", 2}}));
}

struct Profile {
  std::string mode;
  std::vector<std::string> renditions;
  std::optional<bool> hevc;
  std::string level;
  int count = 0;
  template <class F>
  void fields(F& f) {
    f("mode", mode);
    // With kOmitEmpty, an empty list, an absent optional, an empty string or a zero int is left
    // out.
    f("renditions", renditions, kOmitEmpty);
    f("hevc", hevc, kOmitEmpty);
    f("level", level, kOmitEmpty);
    f("count", count, kOmitEmpty);
  }
};

TEST(RecordWriterTest, FieldsInDeclarationOrderAndOmitEmpty) {
  Profile p;
  p.mode = "default";
  EXPECT_EQ(encodeRecord(p).value(), R"({"mode":"default"})");
  p.mode = "custom";
  p.renditions = {"1080p", "720p"};
  p.hevc = false;  // present, so written although false
  p.count = 3;
  EXPECT_EQ(encodeRecord(p).value(),
            R"({"mode":"custom","renditions":["1080p","720p"],"hevc":false,"count":3})");

  Settings s;
  s.tags = {{"b", "2"}, {"a", "<1>"}};
  EXPECT_EQ(
      encodeRecord(s).value(),
      R"({"mode":"","hevc":false,"crf":0,"category_id":0,"fps":0,"names":[],"rungs":[],)"
      R"("tags":{"a":"\u003c1\u003e","b":"2"},"override":null,"top":{"name":"","height":0},"extra":null})");
}

TEST(RecordWriterTest, WrittenRecordsReadBackEqual) {
  Settings s;
  s.mode = "compress\n中文\xE2\x80\xA8";
  s.hevc = true;
  s.crf = -5;
  s.categoryId = INT64_MIN;
  // 0.1 + 0.2 is 0.30000000000000004, so reading it back equal needs every digit of the double to
  // be written.
  s.fps = 0.1 + 0.2;
  s.names = {"", "x"};
  s.rungs = {{"a", 1}, {"b", INT64_MAX}};
  s.tags = {{"k", "v"}};
  s.override = true;
  s.top = {"t", 2};
  s.extra = nlohmann::ordered_json::parse(R"({"n":[1,2.5,null]})");
  Result<std::string> text = encodeRecord(s);
  ASSERT_TRUE(text.ok());
  Settings back;
  ASSERT_TRUE(decodeText(*text, back).ok());
  EXPECT_EQ(back, s);
}

TEST(RecordWriterTest, NonFiniteFieldFailsTheRecord) {
  Settings s;
  // NaN has no JSON form, so the whole record fails rather than just that field.
  s.fps = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(encodeRecord(s).ok());
}

}  // namespace
}  // namespace tavo::json
