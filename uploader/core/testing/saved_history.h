/*
 * Builds lists of HistoryRecord for tests. savedHistory gives only finished records with an
 * hour-old newest time, and sampleHistory mixes four outcomes from a newest time the caller
 * chooses. In both, index 0 is newest and each further index is sixty seconds older, and every
 * record gets a fresh random id.
 */
#pragma once

#include "uploader/core/history_record.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

namespace tavo::test {

// `count` finished jobs as history.json holds them, newest first, a minute apart.
inline QList<HistoryRecord> savedHistory(int count)
{
    // An hour before now keeps every record in the past; for example, index 2 finished 3600 + 120
    // seconds ago.
    const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-3600);
    QList<HistoryRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        r.id = QUuid::createUuid();
        // FullyEncoded percent-encodes the non-ASCII characters in the path, giving the stored
        // string form.
        r.url = QUrl::fromLocalFile(QStringLiteral("/srv/videos/第%1集.mp4").arg(i)).toString(QUrl::FullyEncoded);
        r.title = QStringLiteral("第%1集").arg(i);
        r.status = QStringLiteral("done");
        r.vid = QStringLiteral("v%1").arg(i);
        // i % 60 keeps the seconds figure between 0 and 59.
        r.detail = QStringLiteral("用时 3 分 %1 秒").arg(i % 60);
        r.finishedAt = newest.addSecs(-60 * i);
        r.srcBytes = 1'400'000'000 + qint64(i);
        records.append(r);
    }
    return records;
}

// count finished records of every kind (done, failed, a duplicate stop, cancelled), newest first from newest,
// one minute apart, as the picture tools and the benches show them.
inline QList<HistoryRecord> sampleHistory(int count, const QDateTime &newest)
{
    // Static, so the list of names is built once and reused on later calls.
    static const QStringList names = {QStringLiteral("长安十二时辰"), QStringLiteral("山河令"),
                                      QStringLiteral("漫长的季节"), QStringLiteral("繁花"), QStringLiteral("狂飙")};
    QList<HistoryRecord> records;
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        r.id = QUuid::createUuid();
        // Names cycle in groups of five; for example, i = 7 picks names[2].
        const QString name = names[i % names.size()];
        r.url = QUrl::fromLocalFile(
                    QStringLiteral("/srv/videos/%1 E%2.mp4").arg(name).arg(i % 40 + 1, 2, 10, QLatin1Char('0')))
                    .toString(QUrl::FullyEncoded);
        r.title = QStringLiteral("%1 第%2集").arg(name).arg(i % 40 + 1);
        r.options.categoryID = 2;
        r.options.categoryName = QStringLiteral("剧集");
        r.options.seriesTitle = name;
        r.options.episode = i % 40 + 1;
        r.finishedAt = newest.addSecs(-60 * i);
        // Zeroes the seconds and milliseconds; for example, with a newest time of 10:15:42, index
        // 1 becomes 10:14:00.
        r.finishedAt.setTime(QTime(r.finishedAt.time().hour(), r.finishedAt.time().minute()));
        r.srcBytes = 1'400'000'000 + qint64(i) * 7'000'000;
        // Within each run of seven, remainders 3 and 5 fail, 6 is cancelled and 0, 1, 2 and 4 are
        // done; for example, i = 10 fails. Only done records get a vid, detail, duration and
        // output size.
        switch (i % 7) {
        case 3:
            r.status = QStringLiteral("failed");
            r.error = QStringLiteral("上传失败：存储返回 403（签名过期），请重试");
            break;
        case 5:
            r.status = QStringLiteral("failed");
            r.error = QStringLiteral("重复，已自动停止（影片库里已经有了）");
            break;
        case 6: r.status = QStringLiteral("cancelled"); break;
        default:
            r.status = QStringLiteral("done");
            r.vid = QStringLiteral("v%1").arg(80000 + i);
            r.detail = QStringLiteral("用时 %1 分 %2 秒").arg(3 + i % 9).arg(i % 60);
            // Durations run from 2400 to 2999.
            r.duration = 2400 + i % 600;
            r.outBytes = 600'000'000 + qint64(i) * 3'000'000;
            break;
        }
        records.append(r);
    }
    return records;
}

}  // namespace tavo::test
