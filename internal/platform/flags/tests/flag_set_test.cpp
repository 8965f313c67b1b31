/*
 * Exercises FlagSet through a set declared like the encoder's run command. It covers stored
 * defaults, accepted and refused command lines, boolean and integer spellings, the help flag,
 * usage layout, refused declarations and the exiting wrapper.
 */
#include "internal/platform/flags/flag_set.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavo::flags {
namespace {

using Outcome = FlagSet::Outcome;
using Args = std::vector<std::string>;

// A set shaped like the encoder's run command.
struct RunFlags {
  std::string server, title, work;
  // These start values differ from the declared defaults, so a test can tell that the declaration
  // wrote them.
  std::int64_t category = -1;
  int season = -1, workers = -1;
  bool watermark = true, force = true;
  FlagSet set{"tavo-encoder run"};

  RunFlags() {
    set.addString("server", &server, "", "主服务器地址");
    set.addString("title", &title, "", "标题（留空用文件名）");
    set.addInt64("category", &category, 0, "分类 ID");
    set.addInt("season", &season, 0, "第几季，0 表示按文件名识别");
    set.addBool("watermark", &watermark, false, "加水印");
    set.addString("work", &work, "/tmp/tavo-encoder", "临时目录");
    set.addInt("workers", &workers, 12, "同时上传几个文件");
    set.addBool("force", &force, false, "影片库里已经有同一个文件也照样转码上传");
  }
};

// Declaring alone stores the defaults, and parsing nothing keeps them.
TEST(FlagSetTest, DefaultsAreStoredAtDeclaration) {
  RunFlags f;
  EXPECT_EQ(f.work, "/tmp/tavo-encoder");
  EXPECT_EQ(f.workers, 12);
  EXPECT_EQ(f.category, 0);
  EXPECT_FALSE(f.watermark);
  EXPECT_EQ(f.set.parse({}), Outcome::kOk);
  EXPECT_TRUE(f.set.positional().empty());
}

TEST(FlagSetTest, AcceptedCommandLines) {
  struct Case {
    Args args;
    std::string server, title;
    int workers;
    bool watermark;
    Args positional;
  } cases[] = {
      {{"-server", "http://s", "a.mp4"}, "http://s", "", 12, false, {"a.mp4"}},
      {{"--server=http://s", "a.mp4"}, "http://s", "", 12, false, {"a.mp4"}},
      {{"-server=a=b"}, "a=b", "", 12, false, {}},
      {{"-title", "", "x"}, "", "", 12, false, {"x"}},
      {{"-title", "-workers", "x"}, "", "-workers", 12, false, {"x"}},  // the next argument is the value
      {{"-title=", "x"}, "", "", 12, false, {"x"}},
      {{"-workers", "3", "-workers=5"}, "", "", 5, false, {}},  // the last one wins
      {{"-watermark", "x"}, "", "", 12, true, {"x"}},
      {{"-watermark", "false", "x"}, "", "", 12, true, {"false", "x"}},  // a bool takes no next argument
      {{"--watermark=false"}, "", "", 12, false, {}},
      {{"a.mp4", "-title", "t"}, "", "", 12, false, {"a.mp4", "-title", "t"}},  // flags end at the first word
      {{"--", "-title", "t"}, "", "", 12, false, {"-title", "t"}},
      {{"-workers", "2", "--", "--"}, "", "", 2, false, {"--"}},
      {{"-", "-title", "t"}, "", "", 12, false, {"-", "-title", "t"}},
      {{"", "-title", "t"}, "", "", 12, false, {"", "-title", "t"}},
      {{"-title", "标题 一", "--workers", "-3"}, "", "标题 一", -3, false, {}},
  };
  // Each case builds a fresh RunFlags, so any value a case does not name must keep its default:
  // server and title empty, workers 12, watermark false.
  for (const auto& c : cases) {
    RunFlags f;
    // ASSERT stops at the first refused line, printing its first argument and the error text.
    ASSERT_EQ(f.set.parse(c.args), Outcome::kOk) << c.args[0] << ": " << f.set.errorText();
    EXPECT_EQ(f.server, c.server) << c.args[0];
    EXPECT_EQ(f.title, c.title) << c.args[0];
    EXPECT_EQ(f.workers, c.workers) << c.args[0];
    EXPECT_EQ(f.watermark, c.watermark) << c.args[0];
    EXPECT_EQ(f.set.positional(), c.positional) << c.args[0];
  }
}

TEST(FlagSetTest, BooleanValues) {
  for (const char* v : {"1", "t", "T", "TRUE", "true", "True"}) {
    RunFlags f;
    EXPECT_EQ(f.set.parse({std::string("-force=") + v}), Outcome::kOk);
    EXPECT_TRUE(f.force) << v;
  }
  for (const char* v : {"0", "f", "F", "FALSE", "false", "False"}) {
    RunFlags f;
    // A preceding -force sets true first, so a false result proves the joined value overwrote it.
    EXPECT_EQ(f.set.parse({"-force", std::string("-force=") + v}), Outcome::kOk);
    EXPECT_FALSE(f.force) << v;
  }
  // An empty value is refused for a boolean rather than read as false.
  for (const char* v : {"", "yes", "tRUE", "2", " true"}) {
    RunFlags f;
    EXPECT_EQ(f.set.parse({std::string("-force=") + v}), Outcome::kError) << v;
    EXPECT_NE(f.set.errorText().find("-force"), std::string::npos);
  }
}

// Every list but the last is a malformed, unknown, incomplete or out-of-range command line.
// 2147483648 is one past int's maximum and 9223372036854775808 is one past int64's.
TEST(FlagSetTest, RefusedCommandLines) {
  for (Args args : std::vector<Args>{
           {"---title", "x"},
           {"-=x"},
           {"--=x"},
           {"-nope"},
           {"--nope=1"},
           {"-title"},  // value missing at the end
           {"-workers", "many"},
           {"-workers="},
           {"-workers", "1.5"},
           {"-workers", "2147483648"},  // beyond int
           {"-category", "9223372036854775808"},
           {"-category", "99999999999999999999"},
           {"-Title", "x"},  // names are case-sensitive
           {"-server", "s", "-h=x", "-bad"},
       }) {
    RunFlags f;
    Outcome o = f.set.parse(args);
    // In the last list, -h=x stops parsing with kHelp before the unknown -bad is reached.
    if (args[0] == "-server") {
      EXPECT_EQ(o, Outcome::kHelp);
      continue;
    }
    EXPECT_EQ(o, Outcome::kError) << args[0];
    EXPECT_FALSE(f.set.errorText().empty()) << args[0];
  }
}

// Integers go through -category, an int64 flag, so the full 64-bit range is tested; a leading 0
// means octal, as in "017".
TEST(FlagSetTest, IntegerForms) {
  struct Case {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+7", 7},
      {"-7", -7},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0o17", 15},
      {"017", 15},
      {"0b101", 5},
      {"-0x10", -16},
      {"1_000", 1000},
      {"0x_ff", 255},
  };
  for (const auto& c : cases) {
    RunFlags f;
    ASSERT_EQ(f.set.parse({"-category", c.text}), Outcome::kOk) << c.text << ": " << f.set.errorText();
    EXPECT_EQ(f.category, c.value) << c.text;
  }
  // "09" fails as octal, "1e3" contains a non-digit, and spaces are never trimmed.
  for (const char* bad : {"", "-", "+", "0x", "09", "0b2", "1__0", "_1", "1_", "1e3", " 1", "1 ", "0xg"}) {
    RunFlags f;
    EXPECT_EQ(f.set.parse({"-category", bad}), Outcome::kError) << bad;
  }
}

// Help wins in any of its spellings, even after earlier flags, before a positional word and with
// an attached value.
TEST(FlagSetTest, HelpUnlessDeclared) {
  for (const char* h : {"-h", "-help", "--help", "--h", "-help=1"}) {
    RunFlags f;
    EXPECT_EQ(f.set.parse({"-workers", "3", h, "x"}), Outcome::kHelp) << h;
  }
  std::string help;
  // Once a flag is declared as h, -h is an ordinary flag that takes the next argument.
  FlagSet own("x");
  own.addString("h", &help, "", "a flag that happens to be called h");
  EXPECT_EQ(own.parse({"-h", "v"}), Outcome::kOk);
  EXPECT_EQ(help, "v");
}

// usage must keep declaration order and name the value type for string and int flags. It must omit
// the type for booleans and show only non-zero defaults, with strings quoted.
TEST(FlagSetTest, UsageListsFlagsInOrderWithNonZeroDefaults) {
  RunFlags f;
  std::string u = f.set.usage();
  EXPECT_NE(u.find("tavo-encoder run"), std::string::npos);
  std::size_t server = u.find("  -server string\n    \t主服务器地址\n");
  std::size_t category = u.find("  -category int\n    \t分类 ID\n");
  std::size_t watermark = u.find("  -watermark\n    \t加水印\n");
  std::size_t work = u.find("  -work string\n    \t临时目录（默认 \"/tmp/tavo-encoder\"）\n");
  std::size_t workers = u.find("  -workers int\n    \t同时上传几个文件（默认 12）\n");
  ASSERT_NE(server, std::string::npos) << u;
  ASSERT_NE(category, std::string::npos) << u;
  ASSERT_NE(watermark, std::string::npos) << u;
  ASSERT_NE(work, std::string::npos) << u;
  ASSERT_NE(workers, std::string::npos) << u;
  // Comparing the offsets proves the order of the lines, not just that they are present.
  EXPECT_LT(server, category);
  EXPECT_LT(category, watermark);
  EXPECT_LT(watermark, work);
  EXPECT_LT(work, workers);
}

// A duplicate name, a leading dash and an "=" each throw invalid_argument.
TEST(FlagSetTest, DeclaringANameTwiceIsRefused) {
  RunFlags f;
  std::string s;
  EXPECT_THROW(f.set.addString("title", &s, "", ""), std::invalid_argument);
  EXPECT_THROW(f.set.addString("-x", &s, "", ""), std::invalid_argument);
  EXPECT_THROW(f.set.addString("a=b", &s, "", ""), std::invalid_argument);
}

// Each exit check runs in a forked child, and the pattern is matched against its standard error.
TEST(FlagSetDeathTest, ParseOrExitEndsTheProcess) {
  EXPECT_EXIT(RunFlags().set.parseOrExit({"-h"}), testing::ExitedWithCode(0), "-workers int");
  // For an unknown flag, the error naming -nope is printed before the usage that lists -workers.
  EXPECT_EXIT(RunFlags().set.parseOrExit({"-nope"}), testing::ExitedWithCode(2), "-nope.*-workers int");
  EXPECT_EXIT(RunFlags().set.parseOrExit({"-workers"}), testing::ExitedWithCode(2), "-workers");
  // On success parseOrExit returns normally and the value is stored.
  RunFlags ok;
  ok.set.parseOrExit({"-workers", "4", "file"});
  EXPECT_EQ(ok.workers, 4);
}

// Back quotes in the help name the value and are dropped from the printed help.
TEST(FlagSetTest, AQuotedWordInTheHelpNamesTheValue) {
  std::string path;
  int port = 0;
  bool quiet = false;
  FlagSet set("x");
  set.addString("config", &path, "", "`配置文件`（JSON）");
  set.addInt("port", &port, 0, "监听的`端口`");
  set.addBool("quiet", &quiet, false, "不打印`任何`东西");
  std::string u = set.usage();
  // The quoted word replaces the type name int after -port.
  EXPECT_NE(u.find("  -config 配置文件\n    \t配置文件（JSON）\n"), std::string::npos) << u;
  EXPECT_NE(u.find("  -port 端口\n    \t监听的端口\n"), std::string::npos) << u;
  // A boolean takes no value, so it names none.
  EXPECT_NE(u.find("  -quiet\n    \t不打印任何东西\n"), std::string::npos) << u;
}

}  // namespace
}  // namespace tavo::flags
