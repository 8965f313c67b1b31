#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo {

// A failed system call as an Error: "<what>: <description>", or "<what> <subject>:
// <description>" when a subject (usually a path) is given; the description is Chinese. `code` is passed in
// rather than read here so that nothing between the failing call and this one can change errno.
Error errnoError(int code, std::string_view what, std::string_view subject = {});

// What `code` means, in Chinese: glibc's own descriptions are English in every locale.
std::string errnoText(int code);

}  // namespace tavo
