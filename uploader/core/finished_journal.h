#pragma once

#include "uploader/core/history_record.h"

#include <QList>

// finished.json, beside history.json: the jobs that have finished since the last history.json landed, in the
// history's own record form. Rewriting a long history takes a while; this small file makes a finish durable at
// once, so a crash in between does not bring the job back as one still to do.
namespace FinishedJournal {

QString fileURL();
// Written whole or not at all; an empty list removes the file.
void save(const QList<HistoryRecord> &records);
QList<HistoryRecord> load();

}  // namespace FinishedJournal
