/*
 * Stores the remote history as compact JSON in the data folder, cut to the first kLimit tasks on
 * every encode, and orders finished tasks for display.
 */
#include "uploader/core/records/remote_history.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/record_file.h"

#include <algorithm>

QString RemoteHistory::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/remote-history.json"); }

QList<RemoteTask> RemoteHistory::load() { return RecordFile::load<RemoteTask>(fileURL()); }

QByteArray RemoteHistory::encode(const QList<RemoteTask> &tasks)
{
    return RecordFile::encode<RemoteTask>(tasks.mid(0, kLimit), QJsonDocument::Compact);
}

std::optional<SaveProblem> RemoteHistory::save(const QList<RemoteTask> &tasks)
{
    return DataFile::write(fileURL(), encode(tasks));
}

QList<RemoteTask> RemoteHistory::finishedNewestFirst(const QList<RemoteTask> &tasks)
{
    QList<RemoteTask> finished;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(finished),
                 [](const RemoteTask &t) { return t.isFinished(); });
    std::stable_sort(finished.begin(), finished.end(), [](const RemoteTask &a, const RemoteTask &b) {
        // A task with a time sorts before one without, and two timeless tasks keep their places;
        // for example, times 10, none, 12 sort as 12, 10, none.
        if (!b.finishedAt)
            return bool(a.finishedAt);
        return a.finishedAt && *a.finishedAt > *b.finishedAt;
    });
    return finished;
}
