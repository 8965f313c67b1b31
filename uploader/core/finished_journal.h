#pragma once

#include "uploader/core/history_record.h"

#include <QList>
#include <optional>

// finished.json, beside history.json: the jobs that have finished since the last history.json landed, in the
// history's own record form. Rewriting a long history takes a while; this small file makes a finish durable at
// once, so a crash in between does not bring the job back as one still to do.
namespace FinishedJournal {

QString fileURL();
// The file's bytes for records; none for an empty list, which removes the file.
std::optional<QByteArray> encode(const QList<HistoryRecord> &records);
// Written whole or not at all, on the caller's thread. The queue writes it through its FileWriter instead.
void save(const QList<HistoryRecord> &records);
QList<HistoryRecord> load();

}  // namespace FinishedJournal
