#include "uploader/core/pending.h"

#include "uploader/core/history.h"
#include "uploader/core/recordfile.h"

#include <QFileInfo>

QString Pending::fileURL() { return QFileInfo(History::fileURL()).absolutePath() + QStringLiteral("/pending.json"); }

void Pending::save(const QList<PendingRecord> &records)
{
    RecordFile<PendingRecord>::save(fileURL(), records, QJsonDocument::Compact);
}

QList<PendingRecord> Pending::load() { return RecordFile<PendingRecord>::load(fileURL()); }
