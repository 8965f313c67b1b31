/*
 * Tests run against real child processes. It checks how exit codes and signal deaths are reported,
 * and that arguments pass unchanged without a shell. Other cases drain stdout and stderr together,
 * deliver lines as they arrive, merge stderr into stdout, and trim the stderr tail on a character
 * boundary. It also checks that stdin is empty and that the working folder applies. mustRun and sh
 * come from child_script.h.
 */
#include "internal/platform/process/run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "internal/platform/process/tests/child_script.h"

namespace tavo::process {
namespace {

using test::mustRun;
using test::sh;

// The status text reads "exit status N". Exit 130 after some output is still an exit, not a
// signal.
TEST(RunTest, ReportsExitCodesInGoWords) {
  const struct {
    const char* script;
    int code;
    const char* text;
  } cases[] = {
      {"exit 0", 0, "exit status 0"},
      {"exit 1", 1, "exit status 1"},
      {"exit 3", 3, "exit status 3"},
      {"exit 255", 255, "exit status 255"},
      {"echo partial; exit 130", 130, "exit status 130"},
  };
  for (const auto& c : cases) {
    const Outcome out = mustRun(sh(c.script));
    EXPECT_FALSE(out.status.signaled()) << c.script;
    EXPECT_EQ(out.status.code(), c.code) << c.script;
    EXPECT_EQ(out.status.success(), c.code == 0) << c.script;
    EXPECT_EQ(out.status.text(), c.text) << c.script;
    EXPECT_FALSE(out.cancelled);
  }
}

// The shell kills itself, so sleep 5 runs only if the signal did not end it. A signal death gives
// code() −1.
TEST(RunTest, ReportsSignalDeaths) {
  const struct {
    int sig;
    const char* text;
  } cases[] = {
      {SIGKILL, "signal: killed"},      {SIGTERM, "signal: terminated"},
      {SIGINT, "signal: interrupt"},    {SIGHUP, "signal: hangup"},
      {SIGPIPE, "signal: broken pipe"}, {SIGUSR1, "signal: user defined signal 1"},
  };
  for (const auto& c : cases) {
    const Outcome out = mustRun(sh("kill -" + std::to_string(c.sig) + " $$; sleep 5"));
    EXPECT_TRUE(out.status.signaled()) << c.text;
    EXPECT_EQ(out.status.signal(), c.sig);
    EXPECT_EQ(out.status.code(), -1);
    EXPECT_FALSE(out.status.success());
    EXPECT_EQ(out.status.text(), c.text);
  }
  // killedBy is checked directly for the core-dump suffix and for a signal number shown as "signal
  // 40".
  EXPECT_EQ(ExitStatus::killedBy(SIGSEGV, true).text(), "signal: segmentation fault (core dumped)");
  EXPECT_EQ(ExitStatus::killedBy(40).text(), "signal: signal 40");
}

TEST(RunTest, PassesArgumentsUntouchedWithoutAShell) {
  // The arguments hold shell metacharacters, an empty string, a newline and non-ASCII text. printf
  // repeats its format for each argument, so one bracketed line per argument shows that nothing
  // was split or expanded.
  const std::vector<std::string> args = {"a b", "$HOME", "; rm -rf /", "-", "", "'\"", "line\nbreak", "中文"};
  Command cmd;
  cmd.program = "printf";  // found through PATH
  cmd.args = {"[%s]\\n"};
  cmd.args.insert(cmd.args.end(), args.begin(), args.end());
  std::string want;
  for (const std::string& a : args) want += "[" + a + "]\n";
  EXPECT_EQ(mustRun(cmd).output, want);
}

TEST(RunTest, ReadsLargeOutputOnBothPipesAtOnce) {
  // Far more than a pipe holds on each side, written at the same time.
  std::string want;
  for (int i = 1; i <= 300000; ++i) want += std::to_string(i) + "\n";
  // Both seq commands write at once. If one pipe were read to its end before the other, the child
  // would block on the full pipe and the run would never finish.
  Command cmd = sh("seq 1 300000 >&2 & seq 1 300000; wait");
  cmd.errorTailLimit = 1000;
  const Outcome out = mustRun(cmd);
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(out.output.size(), want.size());
  EXPECT_TRUE(out.output == want);
  EXPECT_FALSE(out.outputTruncated);
  EXPECT_EQ(out.errorTail, want.substr(want.size() - 1000));

  // With outputLimit 100, only the last 100 bytes of stdout are kept, and outputTruncated is set.
  cmd.outputLimit = 100;
  const Outcome small = mustRun(cmd);
  EXPECT_TRUE(small.outputTruncated);
  EXPECT_EQ(small.output, want.substr(want.size() - 100));
}

TEST(RunTest, DeliversLinesAsTheyArrive) {
  std::vector<std::string> lines;
  // "tw" and "o\r\n" join into "two" across the sleep. "last" has no newline and arrives when the
  // stream ends. With onLine set, output stays empty.
  Command cmd = sh("printf 'one\\ntw'; sleep 0.1; printf 'o\\r\\n\\nthr'; sleep 0.1; printf 'ee\\nlast'");
  cmd.onLine = [&](std::string_view l) { lines.emplace_back(l); };
  const Outcome out = mustRun(cmd);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three", "last"}));
  EXPECT_TRUE(out.output.empty());
  EXPECT_TRUE(out.status.success());
}

TEST(RunTest, LineCallbackSeesManyLinesWhileStderrIsBusy) {
  std::size_t count = 0;
  bool inOrder = true;
  Command cmd = sh("seq 1 200000 >&2 & seq 1 200000; wait");
  // count rises by one for each line, so inOrder stays true only if line k is exactly the number
  // k.
  cmd.onLine = [&](std::string_view l) { inOrder = inOrder && l == std::to_string(++count); };
  const Outcome out = mustRun(cmd);
  EXPECT_EQ(count, 200000u);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(out.errorTail.ends_with("199999\n200000\n"));
}

TEST(RunTest, MergesStderrOntoStdoutInOrder) {
  Command cmd = sh("echo out; echo err >&2; echo out2; echo err2 >&2");
  // Both streams share one pipe, so lines keep the order they were written in and errorTail stays
  // empty.
  cmd.mergeStderr = true;
  const Outcome out = mustRun(cmd);
  EXPECT_EQ(out.output, "out\nerr\nout2\nerr2\n");
  EXPECT_TRUE(out.errorTail.empty());

  cmd.mergeStderr = false;
  const Outcome apart = mustRun(cmd);
  EXPECT_EQ(apart.output, "out\nout2\n");
  EXPECT_EQ(apart.errorTail, "err\nerr2\n");
}

TEST(RunTest, StderrTailStartsOnACharacter) {
  Command cmd = sh("printf '开始中文结尾' >&2; exit 1");
  // '开始中文结尾' is 18 bytes. Its last 7 bytes are the final byte of 文 plus 结尾 (6 bytes); that stray
  // byte is dropped, giving "结尾".
  cmd.errorTailLimit = 7;  // lands on the last byte of 文
  const Outcome out = mustRun(cmd);
  EXPECT_EQ(out.errorTail, "结尾");
  EXPECT_EQ(out.status.text(), "exit status 1");

  // 20000 writes of 7 bytes each, so the 500-byte tail may start inside a character and lose up to
  // two bytes.
  cmd = sh("i=0; while [ $i -lt 20000 ]; do printf '汉字x' >&2; i=$((i+1)); done");
  cmd.errorTailLimit = 500;
  const std::string tail = mustRun(cmd).errorTail;
  EXPECT_LE(tail.size(), 500u);
  EXPECT_GE(tail.size(), 498u);
  EXPECT_NE(static_cast<unsigned char>(tail.front()) & 0xC0, 0x80);
  EXPECT_TRUE(tail.ends_with("汉字x"));
}

TEST(RunTest, StdinIsEmptyAndWorkingDirectoryApplies) {
  Command cat;
  cat.program = "cat";
  // cat reads stdin until end of file, so it returns at once with no output only because the
  // child's stdin is empty.
  const Outcome out = mustRun(cat);
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(out.output, "");

  Command pwd = sh("pwd");
  pwd.dir = "/usr";
  EXPECT_EQ(mustRun(pwd).output, "/usr\n");
}

}  // namespace
}  // namespace tavo::process
