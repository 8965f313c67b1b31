#include "uploader/core/finished_journal.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/records/record_file.h"

#include <QFile>

QString FinishedJournal::fileURL() { return AppPaths::dataFolder() + QStringLiteral("/finished.json"); }

void FinishedJournal::save(const QList<HistoryRecord> &records)
{
    if (records.isEmpty())
        QFile::remove(fileURL());
    else
        RecordFile::save(fileURL(), records, QJsonDocument::Compact);
}

QList<HistoryRecord> FinishedJournal::load() { return RecordFile::load<HistoryRecord>(fileURL()); }
