/*
 * Reads and writes history.json in the data folder as indented JSON of HistoryRecord, capping what
 * is written at kMaxRecords.
 */
#include "uploader/core/history.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/data_file.h"
#include "uploader/core/records/record_file.h"

QString History::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/history.json"); }

QByteArray History::encode(const QList<HistoryRecord> &records)
{
    // With 5200 records, only the first 5000 (the newest) are written, and the rest are dropped
    // from the file.
    return RecordFile::encode(records.mid(0, kMaxRecords), QJsonDocument::Indented);
}

void History::save(const QList<HistoryRecord> &records) { DataFile::write(fileURL(), encode(records)); }

QList<HistoryRecord> History::load() { return RecordFile::load<HistoryRecord>(fileURL()); }
