/*
 * Implements the probe command. It parses an optional ffprobe path and requires exactly one
 * positional argument that is not a link. It then runs commands.probe on that argument with a
 * background context. It writes either the probe event or one error event to standard output and
 * returns done or error.
 */
#include "cmd/tavo-encoder/commands.h"
#include "cmd/tavo-encoder/event_writer.h"
#include "cmd/tavo-encoder/job_flags.h"
#include "cmd/tavo-encoder/tool_lookup.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/app/url.h"
#include "internal/encoder/core/events.h"
#include "internal/platform/base/ascii.h"

namespace tavo::cmd {
namespace {

// "scheme://…": ffprobe would take it for a file name under the working folder.
bool looksLikeLink(std::string_view text) {
  const std::string_view trimmed = trimAsciiSpace(text);
  auto link = app::Url::parse(trimmed);
  // The parsed scheme must be followed directly by "://", so a parse that yields a scheme without
  // that separator does not count as a link.
  return link.ok() && !link->scheme.empty() && trimmed.substr(link->scheme.size()).starts_with("://");
}

}  // namespace

int cmdProbe(const std::vector<std::string>& args, const Commands& commands) {
  std::string ffprobe;
  flags::FlagSet set(std::string(contract::command::kProbe));
  set.addString(std::string(contract::flag::kFFprobe), &ffprobe, defaultBin("ffprobe"), "ffprobe 路径");
  set.parseOrExit(args);

  EventWriter& out = EventWriter::standardOutput();
  if (set.positional().size() != 1) {
    out.emit(encoder::errorEvent("需要一个视频文件"));
    return contract::exit_code::kError;
  }
  const std::string& file = set.positional().front();
  if (looksLikeLink(file)) {
    out.emit(encoder::errorEvent("probe 只读本地文件，不接受链接: " + file));
    return contract::exit_code::kError;
  }
  // The background context is never cancelled, so nothing here interrupts the probe once it
  // starts.
  auto event = commands.probe(Context::background(), resolveTool(ffprobe), file);
  if (!event.ok()) {
    out.emit(encoder::errorEvent(event.error().message()));
    return contract::exit_code::kError;
  }
  out.emit(*event);
  return contract::exit_code::kDone;
}

}  // namespace tavo::cmd
