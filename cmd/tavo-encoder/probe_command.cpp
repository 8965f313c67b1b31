#include "cmd/tavo-encoder/commands.h"
#include "cmd/tavo-encoder/event_writer.h"
#include "cmd/tavo-encoder/job_flags.h"
#include "cmd/tavo-encoder/tool_lookup.h"

namespace tavo::cmd {

int cmdProbe(const std::vector<std::string>& args, const Commands& commands) {
  std::string ffprobe;
  FlagSet set("probe");
  set.addString("ffprobe", &ffprobe, defaultBin("ffprobe"), "ffprobe 路径");
  set.parseOrExit(args);

  EventWriter& out = EventWriter::standardOutput();
  if (set.positional().size() != 1) {
    out.emit({{"event", "error"}, {"msg", "需要一个视频文件"}});
    return 1;
  }
  auto event = commands.probe(Context::background(), resolveTool(ffprobe), set.positional().front());
  if (!event.ok()) {
    out.emit({{"event", "error"}, {"msg", event.error().message()}});
    return 1;
  }
  out.emit(*event);
  return 0;
}

}  // namespace tavo::cmd
