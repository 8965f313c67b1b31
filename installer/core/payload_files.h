#pragma once

#include "installer/core/zip_extract.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

// The files of a payload bundle (a folder or a zip of it), read as the user before anything of it is
// trusted. Paths are relative to the bundle's root and are walked the way the kernel walks them:
// "..", and links inside the bundle, are followed, but a path that leaves the bundle finds nothing.
class PayloadFiles
{
public:
    static PayloadFiles folder(const QString &bundle);
    // The bundle is the top-level folder topName inside the archive.
    static PayloadFiles zip(const QString &archive, const QString &topName);

    // The regular file at path, opened for reading; nullptr when there is none inside the bundle.
    std::unique_ptr<QIODevice> open(const QString &path) const;
    // Where path ends up inside the bundle, links followed ("Contents/lib/x.so"); nullopt when it leaves it.
    std::optional<QString> resolve(const QString &path) const;

private:
    QString m_root;  // the folder, or the archive
    bool m_zip = false;
    QString m_top;
    std::optional<QHash<QString, ZipExtract::Entry>> m_entries;
};
