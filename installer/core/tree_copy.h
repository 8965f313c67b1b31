#pragma once

#include "installer/core/tool_result.h"

#include <QString>

// Copies a bundle tree as the copy tool would: folders, regular files and symbolic links (recreated as
// links, never followed), modes and times kept, ownership not. Writes file by file so a size poll of
// the destination sees it grow. Fails on the first error with "<path>: <description>" and status 1.
namespace TreeCopy {
ToolResult copy(const QString &source, const QString &destination);
}
