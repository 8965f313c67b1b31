#pragma once

#include "uploader/core/history_record.h"

#include <QList>

// history.json: the finished jobs, newest first, at most kMaxRecords.
namespace History {

inline constexpr int kMaxRecords = 5000;

// Reading it creates the folder.
QString fileURL();
// The file's bytes for records: the first kMaxRecords of them.
QByteArray encode(const QList<HistoryRecord> &records);
void save(const QList<HistoryRecord> &records);
QList<HistoryRecord> load();

}  // namespace History
