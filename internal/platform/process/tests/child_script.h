#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "internal/platform/process/run.h"

namespace tavo::test {

// A command that runs `script` with /bin/sh.
inline process::Command sh(std::string script) {
  process::Command c;
  c.program = "/bin/sh";
  c.args = {"-c", std::move(script)};
  return c;
}

// Runs `cmd`, failing the test when it could not start.
inline process::Outcome mustRun(const process::Command& cmd,
                                const Context::Ptr& ctx = Context::background()) {
  auto r = process::run(ctx, cmd);
  EXPECT_TRUE(r.ok()) << r.error().message();
  return r.ok() ? std::move(r).value() : process::Outcome{};
}

// True once `pid` has ended (gone, or a zombie nobody reaped yet); waits up to 20 s for that.
inline bool processEnds(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace tavo::test
