#pragma once

#include <QString>

// Removes leftovers of encoder children that have ended from the work folder.
class WorkCleanup
{
public:
    // Only "preview-" and "src-" entries whose last "-" piece is the number of a process that
    // no longer exists; job folders and every other name stay. Links are removed, never followed.
    static void run(const QString &folder);
    // The number ending a name, when it is a process number; -1 otherwise.
    static int processNumber(const QString &name);
};
