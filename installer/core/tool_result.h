#pragma once

#include <QString>

// How a tool ended: its exit status (-1 when it could not start) and what it wrote to standard error.
struct ToolResult {
    int status = 0;
    QString text;
    int err = 0;  // the system error behind the failure, when the tool is our own and knows it
    bool ok() const { return status == 0; }
};
