#include <csignal>
#include <cstdio>
#include <iostream>

#include "internal/platform/flags/flag_set.h"
#include "tools/devserver/dev_server.h"

using namespace tavo;

int main(int argc, char** argv) {
  std::string configPath;
  int apiPort = 0, storagePort = 0;
  flags::FlagSet set("tavo-devserver");
  set.addString("config", &configPath, "", "`配置文件`（JSON，格式见下）");
  set.addInt("api-port", &apiPort, 0, "API 的`端口`，0 = 随便一个空闲端口");
  set.addInt("storage-port", &storagePort, 0, "存储的`端口`，0 = 随便一个空闲端口");
  std::vector<std::string> args(argv + 1, argv + argc);
  flags::FlagSet::Outcome outcome = set.parse(args);
  auto usage = [&] {
    std::cerr << "开发用的视频服务器替身：只监听 127.0.0.1，API 和存储各一个端口，启动后打印两个地址。\n"
              << "  tavo-devserver -config 配置文件 [-api-port 端口] [-storage-port 端口]\n\n"
              << set.usage() << devserver::kConfigHelp;
  };
  if (outcome == flags::FlagSet::Outcome::kHelp) {
    usage();
    return 0;
  }
  // Help exits 0, a flag error or a missing config path exits 2, and a failed config load or start
  // exits 1.
  if (outcome == flags::FlagSet::Outcome::kError || configPath.empty()) {
    if (outcome == flags::FlagSet::Outcome::kError) std::cerr << set.errorText() << "\n";
    usage();
    return 2;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals are blocked here, before the server starts its threads, so every thread inherits
  // the mask and the signals reach only the sigwait below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, a write to a closed connection fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  Result<devserver::DevConfig> config = devserver::loadDevConfig(configPath);
  if (!config) {
    std::cerr << config.error().message() << "\n";
    return 1;
  }
  devserver::DevServer server(std::move(*config));
  if (Error e = server.start(apiPort, storagePort)) {
    std::cerr << e.message() << "\n";
    return 1;
  }
  std::cout << "api " << server.apiURL() << "\nstorage " << server.storageURL() << "\nstorage_dir "
            << server.state().store.root() << std::endl;

  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.stop();
  return 0;
}
