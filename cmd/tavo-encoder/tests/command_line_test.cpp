/*
 * Runs the built tavo-encoder and kStandin executables as child processes and checks the
 * command-line contract. Usage errors go only to standard error with exit code 2, and job outcomes
 * become a final JSON line plus an exit code. Flags and environment variables fill JobOptions, and
 * relative paths become absolute. The session and API key variables never reach child programs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/app/contract/encoder_contract.h"

namespace tavo::cmd {
namespace {

using test::run;

// Both paths come from build-time macros, so each test runs a real executable instead of calling
// encoderMain in-process.
const std::string kEncoder = TAVO_ENCODER_BIN;
const std::string kStandin = TAVO_STANDIN_BIN;

TEST(CommandLineTest, UsageErrorsWriteOnlyToStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string errPart;
  } cases[] = {
      {{}, "用法: tavo-encoder run|probe|version ..."},
      {{"help"}, "未知命令: help"},
      {{"encode"}, "未知命令: encode"},
      {{"run", "--no-such-flag", "a.mp4"}, "no-such-flag"},
      {{"run", "-title"}, "title"},
      {{"run", "-watermark=maybe", "a.mp4"}, "watermark"},
      {{"run", "-category", "x", "a.mp4"}, "category"},
      {{"run", "---title=x", "a.mp4"}, ""},
      {{"probe", "-nope", "a.mp4"}, "nope"},
      {{"watch", "-bogus"}, "bogus"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kEncoder};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run(argv);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    // errPart is only searched for, so the empty one for "---title=x" matches any text, and that
    // case checks just exit code 2 and empty standard output.
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
  // The exact text, newline included, is pinned only for the empty argument list.
  EXPECT_EQ(run({kEncoder}).err, "用法: tavo-encoder run|probe|version ...\n");
}

TEST(CommandLineTest, VersionAndHelp) {
  // Arguments after version are ignored; encoderMain prints the version and returns done without
  // reading them.
  auto v = run({kEncoder, "version", "ignored"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "1.11.3\n");

  for (const char* cmd : {"run", "watch", "probe"}) {
    // -h writes flag help to standard error and exits 0; all three subcommands declare -ffprobe,
    // so its help text appears in each.
    auto h = run({kEncoder, cmd, "-h"});
    EXPECT_EQ(h.code, 0) << cmd;
    EXPECT_EQ(h.out, "") << cmd;
    EXPECT_NE(h.err.find("ffprobe 路径"), std::string::npos) << cmd;
  }
  auto h = run({kEncoder, "run", "--help"});
  EXPECT_NE(h.err.find("影片库里已经有同一个文件也照样转码上传"), std::string::npos);
  EXPECT_NE(h.err.find("{\"mode\":\"custom\",\"renditions\":[\"1080p\",\"720p\"]}"), std::string::npos);
  EXPECT_NE(run({kEncoder, "watch", "-h"}).err.find("这台电脑的固定编号（8～64 位字母数字）"),
            std::string::npos);
}

TEST(CommandLineTest, WrongNumberOfInputsIsAnErrorEvent) {
  const std::string runError = "{\"event\":\"error\",\"msg\":\"需要一个视频文件或链接\"}\n";
  // Flag parsing stops at the first positional and "--" ends the flags, so each list yields zero
  // or at least two positionals, and cmdRun emits one error event and exits 1.
  for (auto args : std::vector<std::vector<std::string>>{
           {"run"}, {"run", "a.mp4", "b.mp4"}, {"run", "a.mp4", "-title", "x"}, {"run", "--", "-a", "-b"}}) {
    args.insert(args.begin(), kEncoder);
    auto r = run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, runError);
  }
  auto p = run({kEncoder, "probe"});
  EXPECT_EQ(p.code, 1);
  EXPECT_EQ(p.out, "{\"event\":\"error\",\"msg\":\"需要一个视频文件\"}\n");
}

TEST(CommandLineTest, UnfinishedCommandsFailCleanly) {
  // A missing input file must end as a single JSON error line with a non-empty message and exit
  // code 1.
  auto r = run({kEncoder, "run", "/nonexistent.mp4"}, {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(r.code, 1);
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["event"], "error");
  EXPECT_FALSE(j["msg"].get<std::string>().empty());

  // Port 1 on loopback has no listener, so watch first reports the folder it watches and then
  // fails with an error event as its second and last line.
  auto w = run({kEncoder, "watch", "-server=http://127.0.0.1:1", "-folder", "/x"},
               {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(w.code, 1);
  auto wl = test::lines(w.out);
  ASSERT_EQ(wl.size(), 2u);
  EXPECT_EQ(wl[0], "{\"event\":\"watching\",\"folder\":\"/x\"}");
  EXPECT_EQ(nlohmann::json::parse(wl[1])["event"], "error");
}

TEST(CommandLineTest, OutcomesBecomeLastLineAndExitCode) {
  struct Case {
    std::string input;
    int code;
    std::string last;
  } cases[] = {
      {"ok", 0, "{\"event\":\"done\",\"title\":\"标题\\u003c1\\u003e\",\"vid\":\"v123\"}"},
      {"dup", 5, "{\"event\":\"duplicate_stop\",\"kind\":\"library\",\"msg\":\"影片库里已经有了\"}"},
      {"fail", 1, "{\"event\":\"error\",\"msg\":\"出错了\"}"},
  };
  for (const auto& c : cases) {
    auto r = run({kStandin, "run", c.input}, {{"TMPDIR", ::testing::TempDir()}});
    auto l = test::lines(r.out);
    ASSERT_EQ(l.size(), 2u) << r.out;
    EXPECT_EQ(l[0], "{\"event\":\"stage\",\"stage\":\"config\"}");
    EXPECT_EQ(l[1], c.last);
    EXPECT_EQ(r.code, c.code);
  }
}

TEST(CommandLineTest, FlagsAndEnvironmentFillTheJobOptions) {
  // --category=-7 shows that a joined value may start with "-". -watermark alone sets the bool. A
  // -ytdlp path that does not exist is emptied by fill, and a bare "sh" for -ffmpeg resolves
  // through PATH.
  auto r = run({kStandin, "run", "-server", "http://s", "--category=-7", "-watermark", "-force=true",
                "-ytdlp", "/no/such/yt-dlp", "-ffmpeg", "sh", "-workers", "3", "-work", "/w", "-profile",
                "{\"mode\":\"custom\",\"renditions\":[\"720p\"]}", "options"},
               {{"TAVO_SESSION", "tok"}, {"TAVO_API_KEY", "key"}});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The second output line is read as the JSON of the options the job received.
  auto j = nlohmann::json::parse(test::lines(r.out).at(1));
  EXPECT_EQ(j["server"], "http://s");
  EXPECT_EQ(j["session"], "tok");
  EXPECT_EQ(j["apikey"], "key");
  EXPECT_EQ(j["category"], -7);
  EXPECT_EQ(j["watermark"], true);
  EXPECT_EQ(j["force"], true);
  EXPECT_EQ(j["ytdlp"], "");
  EXPECT_EQ(j["ffmpeg"].get<std::string>().front(), '/');  // bare names resolved through PATH
  EXPECT_EQ(j["workers"], 3);
  EXPECT_EQ(j["work"], "/w");
  EXPECT_EQ(j["profile"], "{\"mode\":\"custom\",\"renditions\":[\"720p\"]}");

  // A -profile that is not JSON falls back to the default mode instead of failing the command.
  auto d = run({kStandin, "run", "-profile", "not json", "options"}, {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(nlohmann::json::parse(test::lines(d.out).at(1))["profile"], "{\"mode\":\"default\"}");
}

// The uploader writes each flag as one "--name=value" item, with "--" before run's source; the
// split form people type reads the same.
TEST(CommandLineTest, JoinedAndSplitFlagsFillTheSameOptions) {
  // The title and name start with "-" yet are taken as values, since each follows a flag that
  // takes a string.
  const nlohmann::json runOptions = {{"server", "http://s"}, {"session", "tok"},  {"title", "-片名"},
                                     {"category", 7},        {"watermark", true}, {"workers", 3},
                                     {"work", "/w"}};
  const nlohmann::json watchOptions = {{"server", "http://s"}, {"session", "tok"}, {"id", "0123abcd"},
                                       {"name", "-客厅电脑"},  {"workers", 3},     {"work", "/w"}};
  struct Case {
    std::vector<std::string> args;
    const nlohmann::json& options;
  } cases[] = {{{"run", "--server=http://s", "--title=-片名", "--category=7", "--watermark", "--workers=3",
                 "--work=/w", "--", "options"},
                runOptions},
               {{"run", "-server", "http://s", "-title", "-片名", "-category", "7", "-watermark", "-workers",
                 "3", "-work", "/w", "options"},
                runOptions},
               {{"watch", "--server=http://s", "--id=0123abcd", "--name=-客厅电脑", "--folder=options",
                 "--work=/w", "--workers=3"},
                watchOptions},
               {{"watch", "-server", "http://s", "-id", "0123abcd", "-name", "-客厅电脑", "-folder",
                 "options", "-work", "/w", "-workers", "3"},
                watchOptions}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> argv{kStandin};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run(argv, {{"TAVO_SESSION", "tok"}});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto j = nlohmann::json::parse(test::lines(r.out).at(1));
    // Only the keys listed in each expected object are compared, so other echoed fields do not
    // matter.
    for (const auto& [key, value] : c.options.items()) EXPECT_EQ(j[key], value) << key;
  }
}

// Children start in the output or download folder, so relative paths must not reach them as such.
TEST(CommandLineTest, RelativeToolAndWorkPathsBecomeAbsolute) {
  std::string here = ::testing::TempDir() + "relative-paths";
  // Builds a folder with links to the system ffmpeg and ffprobe and an empty yt-dlp file, which
  // exists and so survives fill's existence check.
  auto made = run({"/bin/sh", "-c",
                   "mkdir -p \"$1/bin\" && ln -sf /usr/bin/ffmpeg \"$1/bin/ffmpeg\" && "
                   "ln -sf /usr/bin/ffprobe \"$1/ffprobe\" && : > \"$1/bin/yt-dlp\"",
                   "sh", here});
  ASSERT_EQ(made.code, 0) << made.err;
  // With PATH set to /nowhere, bare names cannot resolve. Each relative form must come back
  // absolute under the folder. ffprobe.d/../ffprobe is normalised lexically even though ffprobe.d
  // does not exist.
  auto r = run({"/bin/sh", "-c",
                "cd \"$1\" && exec \"$2\" run -ffmpeg ./bin/ffmpeg -ffprobe ffprobe.d/../ffprobe "
                "-ytdlp bin/yt-dlp -work jobs options",
                "sh", here, kStandin},
               {{"PATH", "/nowhere"}});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto j = nlohmann::json::parse(test::lines(r.out).at(1));
  EXPECT_EQ(j["ffmpeg"], here + "/bin/ffmpeg");
  EXPECT_EQ(j["ffprobe"], here + "/ffprobe");
  EXPECT_EQ(j["ytdlp"], here + "/bin/yt-dlp");
  EXPECT_EQ(j["work"], here + "/jobs");
}

// The job's outside programs (ffmpeg, ffprobe, yt-dlp) run without the variables the contract
// names for the login token and the API key, under `run` and under `watch`.
TEST(CommandLineTest, TheContractsSecretsNeverReachAnOutsideProgram) {
  const std::string session(contract::kSessionVariable);
  const std::string apiKey(contract::kApiKeyVariable);
  const std::vector<std::string> commands[] = {
      {kStandin, "run", "child-env"},
      {kStandin, "watch", "-server", "http://s", "-folder", "child-env"},
  };
  for (const auto& argv : commands) {
    SCOPED_TRACE(::testing::PrintToString(argv));
    auto r = run(argv, {{"TMPDIR", ::testing::TempDir()},
                        {session, "s3cret-session"},
                        {apiKey, "s3cret-key"},
                        {"TAVO_KEEP_ME", "kept"}});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // With the input child-env, the job reports a child's environment in a log event, one variable
    // per line; the last log event seen is kept.
    std::string childEnv;
    for (const auto& line : test::lines(r.out))
      if (auto j = nlohmann::json::parse(line); j["event"] == "log") childEnv = j["msg"];
    const auto variables = test::lines(childEnv);
    // TAVO_KEEP_ME shows that other variables still pass through, so the secret checks cannot pass
    // on an empty environment.
    EXPECT_NE(std::find(variables.begin(), variables.end(), "TAVO_KEEP_ME=kept"), variables.end())
        << childEnv;
    for (const auto& v : variables) {
      EXPECT_FALSE(v.starts_with(session + "=")) << v;
      EXPECT_FALSE(v.starts_with(apiKey + "=")) << v;
    }
    // Searching for the secret values also catches them under any other variable name.
    EXPECT_EQ(childEnv.find("s3cret"), std::string::npos) << childEnv;
  }
}

// Port 1 has no server: reaching it would fail with a connection text instead.
TEST(CommandLineTest, SessionTokenACookieCannotCarryIsRefusedUpFront) {
  const std::string refused =
      "登录信息不对（TAVO_SESSION 里有不能放进 Cookie 的字符，例如空格、分号或换行），请重新登录";
  // Each token holds a character a Cookie header cannot carry: a separator, control character,
  // whitespace, quote, backslash or non-ASCII text. Both run and watch must refuse it up front
  // with the exact refusal text.
  for (const std::string token :
       {"abc;admin=1", "abc\n", "abc\r\nX-Evil: 1", "a b", "a\"b", "a,b", "a\\b", "令牌", "a\tb"}) {
    SCOPED_TRACE(::testing::PrintToString(token));
    auto r = run({kEncoder, "run", "-server", "http://127.0.0.1:1", "clip.mp4"},
                 {{"TMPDIR", ::testing::TempDir()}, {"TAVO_SESSION", token}, {"TAVO_API_KEY", std::nullopt}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "{\"event\":\"error\",\"msg\":\"" + refused + "\"}\n");
    auto w = run({kEncoder, "watch", "-server", "http://127.0.0.1:1", "-folder", "/x"},
                 {{"TMPDIR", ::testing::TempDir()}, {"TAVO_SESSION", token}});
    EXPECT_EQ(w.code, 1);
    // For watch, the refusal is the second line, after the watching event.
    EXPECT_EQ(nlohmann::json::parse(test::lines(w.out).at(1))["msg"], refused);
  }
  // A token of allowed punctuation passes the check and reaches the connection attempt, whose
  // failure text shows that the check let it through.
  auto fine = run({kEncoder, "run", "-server", "http://127.0.0.1:1", "clip.mp4"},
                  {{"TMPDIR", ::testing::TempDir()}, {"TAVO_SESSION", "abc.DEF-123_~!"}});
  EXPECT_TRUE(nlohmann::json::parse(test::lines(fine.out).back())["msg"].get<std::string>().starts_with(
      "连接服务器失败"))
      << fine.out;
}

TEST(CommandLineTest, WatchEndings) {
  struct Case {
    std::string folder;
    int code;
    std::string event;
  } cases[] = {{"disabled", 3, "disabled"}, {"expired", 4, "expired"}};
  for (const auto& c : cases) {
    auto r = run({kStandin, "watch", "-server", "http://s", "-folder", c.folder},
                 {{"TMPDIR", ::testing::TempDir()}});
    auto l = test::lines(r.out);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(l[1])["event"], c.event);
    EXPECT_EQ(r.code, c.code);
  }
  // Without -server, watch still writes the watching line first and then exits 1.
  auto e = run({kStandin, "watch", "-folder", "/f"}, {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(test::lines(e.out).at(0), "{\"event\":\"watching\",\"folder\":\"/f\"}");
}

TEST(CommandLineTest, ProbePrintsOneEvent) {
  auto r = run({kStandin, "probe", "clip.mp4"});
  EXPECT_EQ(r.code, 0);
  // The expected keys are in alphabetical order, matching the writer's output byte for byte.
  EXPECT_EQ(
      r.out,
      "{\"audio\":true,\"duration\":2.5,\"event\":\"probe\",\"hdr\":false,\"height\":720,\"vcodec\":\"h264\","
      "\"width\":1280}\n");
  // A failing probe becomes one error event carrying its message, with exit code 1.
  auto bad = run({kStandin, "probe", "bad"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "{\"event\":\"error\",\"msg\":\"读不了\"}\n");
}

}  // namespace
}  // namespace tavo::cmd
