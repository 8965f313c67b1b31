#include "installer/core/zip_extract.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Archive = std::unique_ptr<archive, int (*)(archive *)>;

Archive openReader(const QString &path)
{
    Archive a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK)
        return Archive(nullptr, archive_read_free);
    return a;
}

QString errorOf(archive *a)
{
    const char *text = archive_error_string(a);
    QString out = text ? QString::fromUtf8(text) : QStringLiteral("archive error");
    // libarchive keeps the system's reason apart; a refused write must read as one.
    const int err = archive_errno(a);
    if (err == EACCES || err == EPERM)
        out += QStringLiteral(": ") + QString::fromLatin1(::strerrordesc_np(err));
    return out;
}

// Inside the destination only: relative, and no ".." component.
bool safeEntryPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    const auto parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

}  // namespace

namespace ZipExtract {

ToolResult extract(const QString &archivePath, const QString &folder)
{
    Archive in = openReader(archivePath);
    if (!in)
        return {1, archivePath + QStringLiteral(": cannot open archive")};
    // Links on the way to the destination are the user's choice; the link check is for the archive's own.
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), real))
        return {1, folder + QStringLiteral(": ") + QString::fromLocal8Bit(::strerrordesc_np(errno))};
    const QString destination = QFile::decodeName(real);
    Archive out(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
    archive_write_disk_set_standard_lookup(out.get());
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            return {1, errorOf(in.get())};
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                  : archive_entry_pathname(entry));
        if (!safeEntryPath(name))
            return {1, name + QStringLiteral(": path leaves the destination")};
        // The write side takes absolute names only through this prefix, after the check above.
        archive_entry_set_pathname(entry, QFile::encodeName(destination + QLatin1Char('/') + name).constData());
        if (const char *hard = archive_entry_hardlink(entry)) {
            const QString link = QString::fromUtf8(hard);
            if (!safeEntryPath(link))
                return {1, link + QStringLiteral(": path leaves the destination")};
            archive_entry_set_hardlink(entry, QFile::encodeName(destination + QLatin1Char('/') + link).constData());
        }
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return {1, errorOf(out.get())};
        const void *buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = archive_read_data_block(in.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(out.get(), buf, size, offset) != ARCHIVE_OK)
                return {1, errorOf(out.get())};
        }
        if (d != ARCHIVE_EOF)
            return {1, errorOf(in.get())};
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return {1, errorOf(out.get())};
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return {1, errorOf(out.get())};
    return {0, {}};
}

std::optional<QByteArray> readEntry(const QString &archivePath, const QString &entryPath, qint64 maxBytes)
{
    Archive in = openReader(archivePath);
    if (!in)
        return std::nullopt;
    archive_entry *entry = nullptr;
    while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
        if (QString::fromUtf8(archive_entry_pathname(entry)) != entryPath || archive_entry_filetype(entry) != AE_IFREG)
            continue;
        QByteArray bytes;
        char buf[1 << 14];
        la_ssize_t n;
        while ((n = archive_read_data(in.get(), buf, sizeof buf)) > 0 && bytes.size() < maxBytes)
            bytes.append(buf, qsizetype(n));
        return n < 0 ? std::nullopt : std::optional<QByteArray>(bytes.left(maxBytes));
    }
    return std::nullopt;
}

}  // namespace ZipExtract
