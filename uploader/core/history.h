#pragma once

#include "uploader/core/history_record.h"

#include <QList>

// history.json: the finished jobs, newest first, at most kMaxRecords.
class History
{
public:
    static constexpr int kMaxRecords = 5000;

    // Reading it creates the folder.
    static QString fileURL();
    static void save(const QList<HistoryRecord> &records);
    static QList<HistoryRecord> load();
};
