#pragma once

#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo::process {

// Payload of the error for a child that could not be started (no such program, no permission...).
struct StartError {
  // The errno of the failed step.
  int code = 0;

  // The Chinese error for `program` failing to start with `code`; `dir` names a working
  // directory that could not be entered.
  static Error make(std::string_view program, int code, std::string_view dir = {});
};

}  // namespace tavo::process
