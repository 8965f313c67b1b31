#pragma once

#include "uploader/core/desktop/save_problem.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reading and atomic writing of the uploader's own files.
namespace DataFile {

// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> read(const QString &path);
// All of the bytes, or nothing: on failure the previous file stays as it was, and the answer says why.
std::optional<SaveProblem> write(const QString &path, const QByteArray &bytes);
// A file that is not there counts as removed.
std::optional<SaveProblem> remove(const QString &path);
// Copies a file that did not decode to path + ".bad-" + UTC stamp, so the next save loses
// nothing for good; only the newest few copies are kept.
void keepAside(const QString &path);

inline constexpr int kKeptCopies = 3;

}  // namespace DataFile
