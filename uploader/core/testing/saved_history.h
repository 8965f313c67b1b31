#pragma once

#include "uploader/core/history_record.h"

#include <QList>
#include <QUrl>

namespace tavo::test {

// `count` finished jobs as history.json holds them, newest first, a minute apart.
inline QList<HistoryRecord> savedHistory(int count)
{
    const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-3600);
    QList<HistoryRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        r.id = QUuid::createUuid();
        r.url = QUrl::fromLocalFile(QStringLiteral("/srv/videos/第%1集.mp4").arg(i)).toString(QUrl::FullyEncoded);
        r.title = QStringLiteral("第%1集").arg(i);
        r.status = QStringLiteral("done");
        r.vid = QStringLiteral("v%1").arg(i);
        r.detail = QStringLiteral("用时 3 分 %1 秒").arg(i % 60);
        r.finishedAt = newest.addSecs(-60 * i);
        r.srcBytes = 1'400'000'000 + qint64(i);
        records.append(r);
    }
    return records;
}

}  // namespace tavo::test
