#include "uploader/core/history.h"

#include "uploader/core/apppaths.h"
#include "uploader/core/recordfile.h"

QString History::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/history.json"); }

void History::save(const QList<HistoryRecord> &records)
{
    RecordFile<HistoryRecord>::save(fileURL(), records.mid(0, maxRecords), QJsonDocument::Indented);
}

QList<HistoryRecord> History::load() { return RecordFile<HistoryRecord>::load(fileURL()); }
