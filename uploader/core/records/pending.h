#pragma once

#include "uploader/core/records/pending_record.h"

#include <QList>

// pending.json: the jobs still to do, in the queue's order.
namespace Pending {

QString fileURL();
// The file's bytes for records.
QByteArray encode(const QList<PendingRecord> &records);
void save(const QList<PendingRecord> &records);
QList<PendingRecord> load();

}  // namespace Pending
