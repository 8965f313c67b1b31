#pragma once

#include "uploader/core/pending_record.h"

#include <QList>

// pending.json: the jobs still to do, in the queue's order.
namespace Pending {

QString fileURL();
// The file's bytes for records.
QByteArray encode(const QList<PendingRecord> &records);
// Writes the file on the caller's thread. The queue writes it through its FileWriter instead
// (records/file_writer.h); tests, benches and the picture tools set a home up with this.
void save(const QList<PendingRecord> &records);
QList<PendingRecord> load();

}  // namespace Pending
