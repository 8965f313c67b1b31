#pragma once

#include <string_view>

#include "internal/platform/base/context.h"
#include "internal/platform/base/error.h"

namespace tavo::encoder {

// Checks a link from outside the computer: its form, its host and every address the host
// resolves to must be public. The error is ready to show.
Error CheckPublicURL(const Context::Ptr& ctx, std::string_view link);

}  // namespace tavo::encoder
