#pragma once

#include "installer/core/tool_result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <stop_token>

// Zip archives through libarchive, as the user who runs the installer.
namespace ZipExtract {
// Unpacks archive into the existing folder destination. Entries with absolute paths or ".." are refused,
// links are never written through; modes and times kept. Status 1 and the reason on failure; a stop asked
// for ends it between two blocks with ECANCELED, what it has written left in place.
ToolResult extract(const QString &archive, const QString &destination, std::stop_token stop = {});
// The kind of one entry: a regular file, a folder, or a symbolic link with its target. A regular file's
// entry also says where its record starts in the archive (-1 when unknown), so it can be read without
// walking the archive from its start again.
struct Entry {
    enum class Kind { File, Folder, Link, Other } kind = Kind::Other;
    QString linkTarget;
    qint64 start = -1;
};
// Every entry of archive by its path (without a trailing "/"); nullopt when it cannot be read.
std::optional<QHash<QString, Entry>> list(const QString &archive);
// The bytes of the regular file at entryPath inside archive (at most maxBytes), nullopt when absent.
std::optional<QByteArray> readEntry(const QString &archive, const QString &entryPath, qint64 maxBytes);
// The same for an entry list() gave: read from where its record starts when that is known.
std::optional<QByteArray> readEntry(const QString &archive, const QString &entryPath, const Entry &listed,
                                    qint64 maxBytes);
}  // namespace ZipExtract
