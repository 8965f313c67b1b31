/*
 * Keeps pending.json in the data folder, written compactly and read back through RecordFile, which
 * sets an undecodable file aside and starts empty.
 */
#include "uploader/core/records/pending.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/record_file.h"

// Beside history.json.
QString Pending::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/pending.json"); }

void Pending::save(const QList<PendingRecord> &records)
{
    RecordFile::save<PendingRecord>(fileURL(), records, QJsonDocument::Compact);
}

QList<PendingRecord> Pending::load() { return RecordFile::load<PendingRecord>(fileURL()); }
