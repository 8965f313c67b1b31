#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cmd/tavo-encoder/commands.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/device/watch.h"
#include "internal/encoder/job/pipeline.h"
#include "internal/platform/http/http_global.h"
#include "internal/platform/process/process_registry.h"
#include "internal/transcode/probe.h"

namespace {

// The "probe" event of one file: display size, codec, HDR and sound.
tavo::Result<tavo::encoder::Event> probeFile(const tavo::Context::Ptr& ctx, const std::string& ffprobe,
                                             const std::string& file) {
  auto p = tavo::transcode::ProbeFile(ctx, ffprobe, file);
  if (!p) return p.error();
  return tavo::encoder::probeEvent(p->Duration, p->displayWidth(), p->displayHeight(), p->VCodec, p->HDR,
                                   p->HasAudio);
}

}  // namespace

int main(int argc, char** argv) {
  tavo::http::httpGlobalInit();
  tavo::cmd::Commands commands;
  commands.run = [](const tavo::Context::Ptr& ctx, const tavo::encoder::Emit& emit,
                    const tavo::encoder::JobOptions& options) {
    return tavo::encoder::Run(ctx, emit, options);
  };
  commands.watch = [](const tavo::Context::Ptr& ctx, const tavo::encoder::WatchOptions& options) {
    return tavo::encoder::Watch(ctx, options);
  };
  commands.probe = probeFile;
  int code = tavo::cmd::encoderMain(std::vector<std::string>(argv + 1, argv + argc), commands);
  // No outside program outlives the encoder.
  tavo::process::ProcessRegistry::global().killAll();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Leave at once, as a stopped job's workers may still be winding down.
  _exit(code);
}
