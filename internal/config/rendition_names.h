#pragma once

#include <string>
#include <vector>

#include "internal/config/rendition.h"
#include "internal/platform/base/error.h"

namespace tavo::config {

// Rendition names become output folders that are later deleted recursively, so a name must be
// one plain path component: not empty, no "/", "\\" or "..", no control characters, and not
// equal (ignoring ASCII case) to another rendition or to "thumbs".
Error checkRenditionNames(const std::vector<Rendition>& renditions);

}  // namespace tavo::config
