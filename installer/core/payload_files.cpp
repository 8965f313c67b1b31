/*
 * Reads files from a payload bundle, either a folder or a top folder inside a zip, without ever
 * reaching outside it. For a folder, realpath resolves links and the result must lie under the
 * bundle's real root. For a zip, the listing made at creation is walked component by component,
 * with link entries replaced by their targets. open resolves the path first, then buffers the zip
 * entry in memory or opens the regular file on disk.
 */
#include "installer/core/payload_files.h"

#include "installer/core/physical_path.h"
#include "installer/core/regular_file.h"

#include <QBuffer>

namespace {

constexpr int kMaxLinks = 40;  // the kernel's limit on links in one path
constexpr qint64 kMaxFileBytes = 512ll << 20;

}  // namespace

PayloadFiles PayloadFiles::folder(const QString &bundle)
{
    PayloadFiles files;
    files.m_root = bundle;
    return files;
}

PayloadFiles PayloadFiles::zip(const QString &archive, const QString &topName)
{
    PayloadFiles files;
    files.m_root = archive;
    files.m_zip = true;
    files.m_top = topName;
    files.m_entries = ZipExtract::list(archive);
    return files;
}

std::optional<QString> PayloadFiles::resolve(const QString &path) const
{
    if (!m_zip) {
        const auto root = PhysicalPath::ofExisting(m_root);
        const auto real = PhysicalPath::ofExisting(m_root + QLatin1Char('/') + path);
        // The root itself does not count as inside; only paths strictly below it are accepted.
        if (!root || !real || !real->startsWith(*root + QLatin1Char('/')))
            return std::nullopt;
        return real->mid(root->size() + 1);
    }
    // When the archive could not be listed, no path resolves.
    if (!m_entries)
        return std::nullopt;
    // Components still to walk, first one last; done holds the walked ones.
    QStringList todo = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Reversed, so takeLast yields the next component.
    std::reverse(todo.begin(), todo.end());
    QStringList done;
    int links = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeLast();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." above the top folder would leave the bundle.
            if (done.isEmpty())
                return std::nullopt;
            done.removeLast();
            continue;
        }
        done.append(part);
        const auto it = m_entries->constFind(m_top + QLatin1Char('/') + done.join(QLatin1Char('/')));
        // A missing entry or one that is not a link is simply kept; open rejects missing ones
        // later.
        if (it == m_entries->cend() || it->kind != ZipExtract::Entry::Kind::Link)
            continue;
        // For example, "Contents/lib/a" pointing to "../b": "a" is dropped, ".." then pops "lib",
        // and the result is "Contents/b". Absolute targets are rejected, and more than kMaxLinks
        // links gives nothing.
        if (++links > kMaxLinks || it->linkTarget.startsWith(QLatin1Char('/')))
            return std::nullopt;
        done.removeLast();
        QStringList target = it->linkTarget.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        std::reverse(target.begin(), target.end());
        // The target's components are pushed reversed, so they are walked before the rest of the
        // original path.
        todo += target;
    }
    return done.join(QLatin1Char('/'));
}

std::unique_ptr<QIODevice> PayloadFiles::open(const QString &path) const
{
    const auto inside = resolve(path);
    if (!inside)
        return nullptr;
    if (m_zip) {
        const auto it = m_entries->constFind(m_top + QLatin1Char('/') + *inside);
        // Links are already resolved at this point, so folders are the entries this check rejects.
        if (it == m_entries->cend() || it->kind != ZipExtract::Entry::Kind::File)
            return nullptr;
        const auto bytes = ZipExtract::readEntry(m_root, m_top + QLatin1Char('/') + *inside, *it, kMaxFileBytes);
        if (!bytes)
            return nullptr;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    const auto root = PhysicalPath::ofExisting(m_root);
    if (!root)
        return nullptr;
    // The file is opened through the root's physical path, which is resolved again here.
    return RegularFile::open(*root + QLatin1Char('/') + *inside);
}
