// Test helper: prints its own pid, then runs `/bin/sh -c SCRIPT` through the runner and passes
// the script's output lines on, so a test can kill this process while its child runs.
#include <unistd.h>

#include <cstdio>

#include "internal/platform/process/run.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::printf("%d\n", static_cast<int>(::getpid()));
  std::fflush(stdout);
  tavo::process::Command cmd;
  cmd.program = "/bin/sh";
  cmd.args = {"-c", argv[1]};
  cmd.onLine = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  auto r = tavo::process::run(tavo::Context::background(), cmd);
  return r.ok() ? r->status.code() : 127;
}
