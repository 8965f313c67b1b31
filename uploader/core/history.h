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
// Writes the file on the caller's thread. The queue writes it through its FileWriter instead
// (records/file_writer.h); tests, benches and the picture tools set a home up with this.
void save(const QList<HistoryRecord> &records);
QList<HistoryRecord> load();

}  // namespace History
