#include <iostream>

#include "cmd/tavo-encoder/commands.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/version.h"
#include "internal/platform/process/child_environment.h"

namespace tavo::cmd {

int encoderMain(const std::vector<std::string>& args, const Commands& commands) {
  // ffmpeg, ffprobe and yt-dlp never see the login token or the API key.
  process::withholdFromChildren(
      {std::string(contract::kSessionVariable), std::string(contract::kApiKeyVariable)});
  if (args.empty()) {
    // `watch` is left out on purpose: the service's usage line names only what a person runs by
    // hand, and the uploader's remote mode starts `watch` itself.
    std::cerr << "用法: tavo-encoder run|probe|version ..." << std::endl;
    return contract::exit_code::kUsage;
  }
  const std::string& command = args.front();
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == contract::command::kRun) return cmdRun(rest, commands);
  if (command == contract::command::kProbe) return cmdProbe(rest, commands);
  if (command == contract::command::kWatch) return cmdWatch(rest, commands);
  if (command == contract::command::kVersion) {
    std::cout << encoder::kVersion << std::endl;
    return contract::exit_code::kDone;
  }
  std::cerr << "未知命令: " << command << std::endl;
  return contract::exit_code::kUsage;
}

}  // namespace tavo::cmd
