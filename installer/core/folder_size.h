#pragma once

#include <QString>

// Space the regular files under folder occupy (allocated blocks), never following links;
// 0 for a folder that cannot be walked. Entries that cannot be read add nothing.
qint64 folderSize(const QString &folder);
