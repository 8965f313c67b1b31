#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cmd/tavo-encoder/commands.h"
#include "internal/encoder/device_agent.h"
#include "internal/encoder/pipeline.h"
#include "internal/platform/http/http_global.h"

int main(int argc, char** argv) {
  tavo::httpGlobalInit();
  tavo::cmd::Commands commands;
  commands.run = tavo::encoder::Run;
  commands.watch = tavo::encoder::Watch;
  commands.probe = [](const tavo::Context::Ptr&, const std::string&, const std::string&)
      -> tavo::Result<tavo::encoder::Event> { return tavo::Error("这个版本还不能读取视频信息：尚未完成"); };
  int code = tavo::cmd::encoderMain(std::vector<std::string>(argv + 1, argv + argc), commands);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Leave at once, as a stopped job's workers may still be winding down.
  _exit(code);
}
