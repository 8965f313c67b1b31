#pragma once

#include <functional>
#include <string>
#include <vector>

#include "internal/encoder/core/emit.h"
#include "internal/encoder/core/job_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::cmd {

// The work behind the commands; the program passes the real pipeline, tests a stand-in.
struct Commands {
  std::function<Result<encoder::JobResult>(const Context::Ptr&, const encoder::Emit&,
                                           const encoder::JobOptions&)>
      run;
  std::function<Error(const Context::Ptr&, const encoder::WatchOptions&)> watch;
  // Reads one file and returns the "probe" event.
  std::function<Result<encoder::Event>(const Context::Ptr&, const std::string& ffprobe,
                                       const std::string& file)>
      probe;
};

// The program: dispatches args[0] (the command) and returns the exit code.
int encoderMain(const std::vector<std::string>& args, const Commands& commands);

int cmdRun(const std::vector<std::string>& args, const Commands& commands);
int cmdWatch(const std::vector<std::string>& args, const Commands& commands);
int cmdProbe(const std::vector<std::string>& args, const Commands& commands);

}  // namespace tavo::cmd
