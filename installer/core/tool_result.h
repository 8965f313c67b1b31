#pragma once

#include <QString>

// How a tool ended: its exit status (-1 when it could not start) and what it wrote to standard error.
struct ToolResult {
    int status = 0;
    QString text;
    bool ok() const { return status == 0; }
};
