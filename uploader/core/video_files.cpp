/*
 * Turns dropped paths into a sorted list of video files. collect makes each path absolute and
 * clean, walks folders recursively and keeps files whose lower-cased extension is in the set. It
 * then removes repeats, keeping the first occurrence, and puts the result in natural order.
 */
#include "uploader/core/video_files.h"

#include "qt/base/natural_order.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

const QSet<QString> &VideoFiles::extensions()
{
    static const QSet<QString> set = {
        QStringLiteral("mp4"),  QStringLiteral("mkv"),  QStringLiteral("mov"),  QStringLiteral("avi"),
        QStringLiteral("flv"),  QStringLiteral("ts"),   QStringLiteral("m2ts"), QStringLiteral("mts"),
        QStringLiteral("wmv"),  QStringLiteral("webm"), QStringLiteral("m4v"),  QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("rmvb"), QStringLiteral("rm"),   QStringLiteral("3gp"),
        QStringLiteral("vob"),
    };
    return set;
}

bool VideoFiles::isVideo(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 rejects names without a dot and names that are only a suffix, such as .mp4. The
    // extension is compared in lower case, so A.MKV counts.
    return dot > 0 && extensions().contains(name.mid(dot + 1).toLower());
}

QStringList VideoFiles::collect(const QStringList &paths)
{
    QStringList found;
    for (const QString &given : paths) {
        // Made absolute and cleaned first, so a file reached through a relative path or .. is
        // spelt the same and the dedupe below catches it.
        const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
        if (QFileInfo(path).isDir()) {
            // Only QDir::Files is requested, so the walk yields files and never the folders
            // themselves.
            QDirIterator walk(path, QDir::Files, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString file = QDir::cleanPath(walk.next());
                if (isVideo(file))
                    found.append(file);
            }
        } else if (isVideo(path)) {
            found.append(path);
        }
    }
    // A folder dropped together with a file inside it names that file twice.
    QStringList unique;
    QSet<QString> seen;
    for (const QString &file : std::as_const(found)) {
        if (!seen.contains(file)) {
            seen.insert(file);
            unique.append(file);
        }
    }
    // A stable sort keeps the found order for names that NaturalOrder calls equal.
    std::stable_sort(unique.begin(), unique.end(), NaturalOrder::lessThan);
    return unique;
}
