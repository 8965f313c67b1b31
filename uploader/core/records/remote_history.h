#pragma once

#include "uploader/core/desktop/save_problem.h"
#include "uploader/core/records/remote_task.h"

#include <QList>
#include <QString>
#include <optional>

// remote-history.json: the finished remote tasks, newest first, at most 2000.
namespace RemoteHistory {

inline constexpr int kLimit = 2000;

// Creates its folder on every call (failure ignored).
QString fileURL();
// The whole file, or an empty list when it is missing or any record is bad.
QList<RemoteTask> load();
// The file's bytes: the first kLimit records.
QByteArray encode(const QList<RemoteTask> &tasks);
// Writes the first kLimit records atomically; on failure the old file stays and the answer says why.
std::optional<SaveProblem> save(const QList<RemoteTask> &tasks);
// The finished tasks by finish time, newest first; ties and tasks without a time keep
// their order, the latter last.
QList<RemoteTask> finishedNewestFirst(const QList<RemoteTask> &tasks);

}  // namespace RemoteHistory
