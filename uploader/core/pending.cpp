/*
 * Keeps the queue's pending records as compact JSON in pending.json under the data folder, writing
 * through DataFile and reading back through RecordFile.
 */
#include "uploader/core/pending.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/data_file.h"
#include "uploader/core/records/record_file.h"

// Beside history.json.
QString Pending::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/pending.json"); }

QByteArray Pending::encode(const QList<PendingRecord> &records)
{
    return RecordFile::encode(records, QJsonDocument::Compact);
}

// The file receives exactly the bytes that encode produces.
void Pending::save(const QList<PendingRecord> &records) { DataFile::write(fileURL(), encode(records)); }

QList<PendingRecord> Pending::load() { return RecordFile::load<PendingRecord>(fileURL()); }
