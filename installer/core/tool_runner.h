#pragma once

#include "installer/core/tool_result.h"

#include <QString>
#include <QStringList>
#include <functional>

// Runs a system tool directly (no shell) with LC_ALL=C so its messages stay the ones we match; its
// standard error is collected in memory. Blocks the calling thread: call it away from the main thread.
namespace ToolRunner {
// When the tool writes the line "staged" on its standard output, confirm() is asked and "ok" or "no"
// is the line written to its standard input, which is then closed. Without that line confirm() is
// never asked.
ToolResult run(const QString &program, const QStringList &arguments, const std::function<bool()> &confirm);
}  // namespace ToolRunner
