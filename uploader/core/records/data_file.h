#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading and atomic writing of the uploader's own files; failures are silent.
class DataFile
{
public:
    // The whole file, or nothing when it is missing or unreadable.
    static std::optional<QByteArray> read(const QString &path);
    static bool write(const QString &path, const QByteArray &bytes);
    // Copies a file that did not decode to path + ".bad-" + UTC stamp, so the next save loses
    // nothing for good; only the newest few copies are kept.
    static void keepAside(const QString &path);

    static constexpr int kKeptCopies = 3;
};
