#pragma once

#include "installer/core/tool_result.h"

#include <QString>
#include <QStringList>

// Runs a system tool directly (no shell) with LC_ALL=C so its messages stay the ones we match; its
// standard error is collected in memory, standard input and output stay the installer's. Blocks the
// calling thread: call it away from the main thread.
namespace ToolRunner {
ToolResult run(const QString &program, const QStringList &arguments);
}
