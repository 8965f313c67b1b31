#pragma once

#include "uploader/core/records/pending_record.h"

#include <QList>

// pending.json: the jobs still to do, in the queue's order.
namespace Pending {

QString fileURL();
void save(const QList<PendingRecord> &records);
QList<PendingRecord> load();

}  // namespace Pending
