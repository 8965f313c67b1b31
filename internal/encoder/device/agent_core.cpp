#include "internal/encoder/device/agent_core.h"

#include <chrono>

#include "internal/app/encoder_contract.h"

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

void AgentCore::task(const std::string& s, const Event& extra, const app::DeviceTask& t) const {
  if (!o.OnTask) return;
  auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  Event e = {{std::string(contract::kEventKey), contract::event::kRemoteTask},
             {"id", t.ID},
             {"file", t.File},
             {"title", t.Title},
             {"series", t.Series},
             {"episode", t.Episode},
             {"state", s},
             {"at", static_cast<int64_t>(now.count())}};
  if (extra.is_object())
    for (const auto& [k, v] : extra.items()) e[k] = v;
  o.OnTask(e);
}

}  // namespace tavo::encoder
