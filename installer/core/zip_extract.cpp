#include "installer/core/zip_extract.h"

#include <QFile>

#include <algorithm>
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

// libarchive keeps the system's reason apart from its own words; a system failure reads as the system's reason.
// `subject` is the file the failing call was about.
ToolResult failureOf(archive *a, const QString &subject)
{
    const int err = archive_errno(a);
    const char *text = archive_error_string(a);
    // libarchive marks its own format and usage complaints with EILSEQ and EINVAL, and others with -1.
    if (err > 0 && err != EILSEQ && err != EINVAL)
        return {1, errnoText(err, subject), err};
    return {1, subject + QStringLiteral(": 压缩包有问题（") + (text ? QString::fromUtf8(text) : QString()) +
                   QStringLiteral("）")};
}

// Inside the destination only: relative, and no ".." component.
bool safeEntryPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    const auto parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// The path an entry is listed under.
QString listedName(archive_entry *entry)
{
    QString name = QString::fromUtf8(archive_entry_pathname(entry));
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

// The current entry's bytes, at most maxBytes.
std::optional<QByteArray> readData(archive *a, qint64 maxBytes)
{
    QByteArray bytes;
    char buf[1 << 14];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0 && bytes.size() < maxBytes)
        bytes.append(buf, qsizetype(n));
    return n < 0 ? std::nullopt : std::optional<QByteArray>(bytes.left(maxBytes));
}

// An archive file read from an offset on, so a streaming reader takes the record there for the first.
struct FileFrom {
    QFile file;
    QByteArray buffer = QByteArray(1 << 16, Qt::Uninitialized);

    static la_ssize_t read(archive *, void *data, const void **out)
    {
        auto *from = static_cast<FileFrom *>(data);
        *out = from->buffer.constData();
        const qint64 n = from->file.read(from->buffer.data(), from->buffer.size());
        return n < 0 ? ARCHIVE_FATAL : la_ssize_t(n);
    }
    static la_int64_t skip(archive *, void *data, la_int64_t request)
    {
        auto *from = static_cast<FileFrom *>(data);
        const qint64 here = from->file.pos();
        const qint64 to = std::min(from->file.size(), here + std::max<la_int64_t>(request, 0));
        return from->file.seek(to) ? to - here : 0;
    }
};

// Where each regular file's local record starts, by a streaming walk over the records in their order. The
// listing above comes from the central directory, which holds what the records alone do not say (links,
// modes); a record whose name the listing does not hold as a file is passed over.
void recordStarts(const QString &archivePath, QHash<QString, ZipExtract::Entry> &entries)
{
    Archive in(archive_read_new(), archive_read_free);
    archive_read_support_format_zip_streamable(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK)
        return;
    archive_entry *entry = nullptr;
    while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
        const auto it = entries.find(listedName(entry));
        if (it != entries.end() && it->kind == ZipExtract::Entry::Kind::File)
            it->start = archive_read_header_position(in.get());
    }
}

}  // namespace

namespace ZipExtract {

ToolResult extract(const QString &archivePath, const QString &folder, std::stop_token stop)
{
    const ToolResult stopped{1, errnoText(ECANCELED, folder), ECANCELED};
    Archive in = openReader(archivePath);
    if (!in)
        return {1, archivePath + QStringLiteral(": 打不开这个压缩包")};
    // Links on the way to the destination are the user's choice; the link check is for the archive's own.
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), real)) {
        const int err = errno;
        return {1, errnoText(err, folder), err};
    }
    const QString destination = QFile::decodeName(real);
    Archive out(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
    archive_write_disk_set_standard_lookup(out.get());
    archive_entry *entry = nullptr;
    for (;;) {
        if (stop.stop_requested())
            return stopped;
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK)
            return failureOf(in.get(), archivePath);
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                  : archive_entry_pathname(entry));
        if (!safeEntryPath(name))
            return {1, name + QStringLiteral(": 路径指向目标文件夹以外")};
        // The write side takes absolute names only through this prefix, after the check above.
        archive_entry_set_pathname(entry, QFile::encodeName(destination + QLatin1Char('/') + name).constData());
        if (const char *hard = archive_entry_hardlink(entry)) {
            const QString link = QString::fromUtf8(hard);
            if (!safeEntryPath(link))
                return {1, link + QStringLiteral(": 路径指向目标文件夹以外")};
            archive_entry_set_hardlink(entry, QFile::encodeName(destination + QLatin1Char('/') + link).constData());
        }
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return failureOf(out.get(), name);
        const void *buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = archive_read_data_block(in.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
            if (stop.stop_requested())
                return stopped;
            if (archive_write_data_block(out.get(), buf, size, offset) != ARCHIVE_OK)
                return failureOf(out.get(), name);
        }
        if (d != ARCHIVE_EOF)
            return failureOf(in.get(), archivePath);
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return failureOf(out.get(), name);
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return failureOf(out.get(), folder);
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
        return readData(in.get(), maxBytes);
    }
    return std::nullopt;
}

std::optional<QByteArray> readEntry(const QString &archivePath, const QString &entryPath, const Entry &listed,
                                    qint64 maxBytes)
{
    if (listed.kind != Entry::Kind::File)
        return std::nullopt;
    if (listed.start >= 0) {
        FileFrom from;
        from.file.setFileName(archivePath);
        Archive in(archive_read_new(), archive_read_free);
        archive_read_support_format_zip_streamable(in.get());
        archive_read_set_read_callback(in.get(), &FileFrom::read);
        archive_read_set_skip_callback(in.get(), &FileFrom::skip);
        archive_read_set_callback_data(in.get(), &from);
        archive_entry *entry = nullptr;
        if (from.file.open(QIODevice::ReadOnly) && from.file.seek(listed.start) &&
            archive_read_open1(in.get()) == ARCHIVE_OK && archive_read_next_header(in.get(), &entry) == ARCHIVE_OK &&
            QString::fromUtf8(archive_entry_pathname(entry)) == entryPath && archive_entry_filetype(entry) == AE_IFREG)
            return readData(in.get(), maxBytes);
    }
    // The archive changed since it was listed, or its records could not be walked: from its start.
    return readEntry(archivePath, entryPath, maxBytes);
}

std::optional<QHash<QString, Entry>> list(const QString &archivePath)
{
    Archive in = openReader(archivePath);
    if (!in)
        return std::nullopt;
    QHash<QString, Entry> entries;
    archive_entry *entry = nullptr;
    int r;
    while ((r = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
        Entry e;
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG: e.kind = Entry::Kind::File; break;
        case AE_IFDIR: e.kind = Entry::Kind::Folder; break;
        case AE_IFLNK:
            e.kind = Entry::Kind::Link;
            if (const char *target = archive_entry_symlink(entry))
                e.linkTarget = QString::fromUtf8(target);
            break;
        default: break;
        }
        entries.insert(listedName(entry), e);
    }
    if (r != ARCHIVE_EOF)
        return std::nullopt;
    recordStarts(archivePath, entries);
    return entries;
}

}  // namespace ZipExtract
