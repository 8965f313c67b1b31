/*
 * Builds ExitStatus values from a waitpid() status word or from an explicit exit code or signal,
 * and words them for messages. fromWaitStatus picks killedBy when the status reports a signal and
 * exited otherwise. text() reads the fields those factories set and names signals from a fixed
 * table indexed by signal number.
 */
#include "internal/platform/process/exit_status.h"

#include <sys/wait.h>

#include <array>
#include <string_view>

namespace tavo::process {
namespace {

// Linux signal names as the callers' texts expect them.
constexpr std::array<std::string_view, 32> kSignalNames = {
    "",
    "hangup",
    "interrupt",
    "quit",
    "illegal instruction",
    "trace/breakpoint trap",
    "aborted",
    "bus error",
    "floating point exception",
    "killed",
    "user defined signal 1",
    "segmentation fault",
    "user defined signal 2",
    "broken pipe",
    "alarm clock",
    "terminated",
    "stack fault",
    "child exited",
    "continued",
    "stopped (signal)",
    "stopped",
    "stopped (tty input)",
    "stopped (tty output)",
    "urgent I/O condition",
    "CPU time limit exceeded",
    "file size limit exceeded",
    "virtual timer expired",
    "profiling timer expired",
    "window changed",
    "I/O possible",
    "power failure",
    "bad system call",
};

}  // namespace

ExitStatus ExitStatus::fromWaitStatus(int status) {
  // A core dump is noted only for a signal death; any other status word is read as an exit.
  if (WIFSIGNALED(status)) return killedBy(WTERMSIG(status), WCOREDUMP(status));
  return exited(WEXITSTATUS(status));
}

ExitStatus ExitStatus::exited(int code) {
  ExitStatus s;
  s.code_ = code;
  return s;
}

ExitStatus ExitStatus::killedBy(int signal, bool coreDumped) {
  ExitStatus s;
  s.code_ = -1;
  s.signal_ = signal;
  s.core_dumped_ = coreDumped;
  return s;
}

std::string ExitStatus::text() const {
  // A zero signal means an exit, so exited(3) reads "exit status 3".
  if (signal_ == 0) return "exit status " + std::to_string(code_);
  std::string out = "signal: ";
  // Numbers 1 to 31 take their table name, so 9 gives "signal: killed"; any other number, such as
  // 34, gives "signal: signal 34".
  if (signal_ > 0 && signal_ < static_cast<int>(kSignalNames.size()))
    out += kSignalNames[signal_];
  else
    out += "signal " + std::to_string(signal_);
  // For example, signal 11 with a core reads "signal: segmentation fault (core dumped)".
  if (core_dumped_) out += " (core dumped)";
  return out;
}

}  // namespace tavo::process
