/*
 * Reads, writes and removes the app's data files, and reports a failed write or removal as a
 * SaveProblem naming the file's folder and the errno. Writes go through QSaveFile, so the old file
 * stays in place until commit; keepAside copies a file to a timestamped .bad- copy and prunes
 * older copies beyond kKeptCopies.
 */
#include "uploader/core/records/data_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

std::optional<QByteArray> DataFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

namespace {

SaveProblem problemIn(const QString &path, int code) { return SaveProblem::of(QFileInfo(path).absolutePath(), code); }

}  // namespace

std::optional<SaveProblem> DataFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return problemIn(path, errno);
    // A full disk takes part of the bytes and refuses the rest: a cut file must never replace a whole one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Saved before cancelWriting so that the reported code is the write's.
        const int code = errno;
        file.cancelWriting();
        return problemIn(path, code);
    }
    if (!file.commit())
        return problemIn(path, errno);
    return std::nullopt;
}

std::optional<SaveProblem> DataFile::remove(const QString &path)
{
    // A file that was already gone counts as removed.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    const int code = errno;
    // A read-only folder refuses the call before it looks for the file.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return problemIn(path, code);
}

void DataFile::keepAside(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return;
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss")) + QLatin1Char('Z');
    QString copy = path + QStringLiteral(".bad-") + stamp;
    // Two copies made within the same second get -2, -3 and so on appended.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(path, copy))
        return;

    QDir dir = info.dir();
    // QDir::Time sorts newest first, so entries from index kKeptCopies on are the oldest and are
    // deleted.
    const QStringList old =
        dir.entryList({info.fileName() + QStringLiteral(".bad-*")}, QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = kKeptCopies; i < old.size(); ++i)
        dir.remove(old.at(i));
}
