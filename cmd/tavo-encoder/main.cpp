#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cmd/tavo-encoder/commands.h"
#include "internal/encoder/device/watch.h"
#include "internal/encoder/pipeline.h"
#include "internal/platform/http/http_global.h"
#include "internal/platform/process/process_registry.h"
#include "internal/transcode/probe.h"

namespace {

// The "probe" event of one file: display size, codec, HDR and sound.
tavo::Result<tavo::encoder::Event> probeEvent(const tavo::Context::Ptr& ctx, const std::string& ffprobe,
                                              const std::string& file) {
  auto p = tavo::transcode::ProbeFile(ctx, ffprobe, file);
  if (!p) return p.error();
  return tavo::encoder::Event{{"event", "probe"},           {"duration", p->Duration},
                              {"width", p->displayWidth()}, {"height", p->displayHeight()},
                              {"vcodec", p->VCodec},        {"hdr", p->HDR},
                              {"audio", p->HasAudio}};
}

}  // namespace

int main(int argc, char** argv) {
  tavo::httpGlobalInit();
  tavo::cmd::Commands commands;
  commands.run = [](const tavo::Context::Ptr& ctx, const tavo::encoder::Emit& emit,
                    const tavo::encoder::JobOptions& options) {
    return tavo::encoder::Run(ctx, emit, options);
  };
  commands.watch = [](const tavo::Context::Ptr& ctx, const tavo::encoder::WatchOptions& options) {
    return tavo::encoder::Watch(ctx, options);
  };
  commands.probe = probeEvent;
  int code = tavo::cmd::encoderMain(std::vector<std::string>(argv + 1, argv + argc), commands);
  // No outside program outlives the encoder.
  tavo::process::ProcessRegistry::global().killAll();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Leave at once, as a stopped job's workers may still be winding down.
  _exit(code);
}
