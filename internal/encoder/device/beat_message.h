#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo::encoder {

// The user text of a failed heartbeat.
std::string beatMessage(const Error& err);

// The last element of the watched folder's path, as the heartbeat names it.
std::string folderLabel(std::string_view folder);

}  // namespace tavo::encoder
