#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace RegularFile {
// The regular file at path (links followed), opened for reading; nullptr for anything else, so that
// reading never waits on a pipe or a device put in a file's place.
std::unique_ptr<QFile> open(const QString &path);
}  // namespace RegularFile
