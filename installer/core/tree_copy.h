#pragma once

#include "installer/core/tool_result.h"

#include <QString>

#include <stop_token>

// Copies a bundle tree as the copy tool would: folders, regular files and symbolic links (recreated as
// links, never followed), modes and times kept, ownership not. Writes file by file so a size poll of
// the destination sees it grow. Fails on the first error with "<path>: <description>" and status 1; a
// stop asked for ends it between two blocks with ECANCELED, what it has written left in place.
namespace TreeCopy {
ToolResult copy(const QString &source, const QString &destination, std::stop_token stop = {});
}
