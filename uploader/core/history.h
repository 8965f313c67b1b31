#pragma once

#include "uploader/core/historyrecord.h"

#include <QList>

// history.json: the finished jobs, newest first, at most maxRecords.
class History
{
public:
    static constexpr int maxRecords = 5000;

    // Reading it creates the folder.
    static QString fileURL();
    static void save(const QList<HistoryRecord> &records);
    static QList<HistoryRecord> load();
};
