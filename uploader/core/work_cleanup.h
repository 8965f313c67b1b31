#pragma once

#include <QString>

// Removes leftovers of encoder children that have ended from the work folder.
namespace WorkCleanup {

// Every entry but "job-" folders whose last "-" piece is the number of a process that no
// longer exists; the folder is the uploader's own. Links are removed, never followed.
void run(const QString &folder);
// The number ending a name, when it is a process number; -1 otherwise.
int processNumber(const QString &name);

}  // namespace WorkCleanup
