#pragma once

#include <vector>

#include "internal/platform/base/error.h"
#include "internal/transcode/output.h"

namespace tavo::transcode {

// Refuses a plan in which two outputs would share a folder (names compared without regard to
// ASCII case), an output would take the sprite folder's name, or a name holds "%".
Error checkOutputNames(const std::vector<Output>& plan);

}  // namespace tavo::transcode
