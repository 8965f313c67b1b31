/*
 * Builds the state the agent shares: the client gets the options' server and session plus an HTTP
 * client of its own, with a 15-second connect limit and up to 16 idle handles; log and task lines
 * go nowhere when their callback is unset.
 */
#include "internal/encoder/device/agent_core.h"

#include <chrono>

namespace tavo::encoder {

AgentCore::AgentCore(WatchOptions options, WatchTimings t) : o(std::move(options)), timings(std::move(t)) {
  cl.Server = o.Base.Server;
  cl.Session = o.Base.Session;
  http::HttpClient::Options settings;
  settings.connectTimeout = std::chrono::seconds(15);
  settings.maxIdleHandles = 16;
  cl.HTTP = std::make_shared<http::HttpClient>(std::move(settings));
}

void AgentCore::logf(const std::string& text) const {
  if (o.Log) o.Log(text);
}

void AgentCore::task(std::string_view state, const TaskLineFacts& facts, const app::DeviceTask& t) const {
  if (!o.OnTask) return;
  auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  o.OnTask(remoteTaskEvent(t, state, facts, static_cast<int64_t>(now.count())));
}

}  // namespace tavo::encoder
