#pragma once

#include <string>

namespace tavo::process {

// How a child ended: an exit code or the signal that killed it.
class ExitStatus {
 public:
  // Decodes a status word from waitpid().
  static ExitStatus fromWaitStatus(int status);
  static ExitStatus exited(int code);
  static ExitStatus killedBy(int signal, bool coreDumped = false);

  // Exit code 0.
  bool success() const { return signal_ == 0 && code_ == 0; }
  bool signaled() const { return signal_ != 0; }
  // The exit code, or -1 after a signal.
  int code() const { return code_; }
  // The killing signal, or 0 after an exit.
  int signal() const { return signal_; }
  // Worded as later texts quote it: "exit status 1", "signal: killed".
  std::string text() const;

 private:
  int code_ = 0;
  int signal_ = 0;
  bool core_dumped_ = false;
};

}  // namespace tavo::process
