#pragma once

#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo::process {

// Payload of the error for a child that could not be started (no such program, no permission...).
struct StartError {
  // The errno of the failed step.
  int code = 0;
  // The program was not run because its own network namespace could not be made.
  bool isolation = false;

  // The Chinese error for `program` failing to start with `code`; `dir` names a working
  // directory that could not be entered.
  static Error make(std::string_view program, int code, std::string_view dir = {});
  // The Chinese error for `program` not run because its isolated network failed with `code`;
  // `refused` when the kernel would not make the namespaces at all.
  static Error isolationFailed(std::string_view program, int code, bool refused = false);
};

}  // namespace tavo::process
