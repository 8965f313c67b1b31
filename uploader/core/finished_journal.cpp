/*
 * Keeps finished.json in the data folder as compact JSON of HistoryRecord, writing it when there
 * are records and deleting it when the list is empty.
 */
#include "uploader/core/finished_journal.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/record_file.h"

QString FinishedJournal::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/finished.json"); }

std::optional<QByteArray> FinishedJournal::encode(const QList<HistoryRecord> &records)
{
    if (records.isEmpty())
        return std::nullopt;
    return RecordFile::encode(records, QJsonDocument::Compact);
}

void FinishedJournal::save(const QList<HistoryRecord> &records)
{
    // An empty list yields no bytes, so the file is removed instead of being written as an empty
    // array.
    if (const auto bytes = encode(records))
        DataFile::write(fileURL(), *bytes);
    else
        DataFile::remove(fileURL());
}

QList<HistoryRecord> FinishedJournal::load() { return RecordFile::load<HistoryRecord>(fileURL()); }
