#include "installer/core/physical_path.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <climits>
#include <cstdlib>

namespace PhysicalPath {

std::optional<QString> ofExisting(const QString &path)
{
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), real))
        return std::nullopt;
    return QFile::decodeName(real);
}

std::optional<QString> of(const QString &path)
{
    // A missing folder has no link to follow, so what is written after it is what mkdir -p makes. The
    // path is not cleaned first: ".." after a link is the kernel's to resolve, not the text's.
    QString existing = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList rest;
    for (;;) {
        if (auto real = ofExisting(existing)) {
            QString joined = *real;
            for (const QString &part : rest)
                joined += (joined.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
            return QDir::cleanPath(joined);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || existing == QLatin1String("/"))
            return std::nullopt;
        rest.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

}  // namespace PhysicalPath
