#include "uploader/core/history.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/record_file.h"

QString History::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/history.json"); }

void History::save(const QList<HistoryRecord> &records)
{
    RecordFile::save<HistoryRecord>(fileURL(), records.mid(0, kMaxRecords), QJsonDocument::Indented);
}

QList<HistoryRecord> History::load() { return RecordFile::load<HistoryRecord>(fileURL()); }
