#pragma once

#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo {

// A failed system call as an Error: "<what>: <system text>", or "<what> <subject>: <system
// text>" when a subject (usually a path) is given. `code` is passed in rather than read here so
// that nothing between the failing call and this one can change errno.
Error errnoError(int code, std::string_view what, std::string_view subject = {});

}  // namespace tavo
