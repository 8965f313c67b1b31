#pragma once

#include "uploader/core/records/pending_record.h"

#include <QList>

// pending.json: the jobs still to do, in the queue's order.
class Pending
{
public:
    static QString fileURL();
    static void save(const QList<PendingRecord> &records);
    static QList<PendingRecord> load();
};
