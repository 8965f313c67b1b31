#include "uploader/main_window/testing/sample_queue.h"

#include "uploader/core/app_model.h"
#include "uploader/core/job.h"

#include <QTest>

namespace tavo::test {

QList<HistoryRecord> sampleHistory(int count, const QDateTime &newest)
{
    static const QStringList names = {QStringLiteral("长安十二时辰"), QStringLiteral("山河令"),
                                      QStringLiteral("漫长的季节"), QStringLiteral("繁花"), QStringLiteral("狂飙")};
    QList<HistoryRecord> records;
    for (int i = 0; i < count; ++i) {
        HistoryRecord r;
        r.id = QUuid::createUuid();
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
        r.finishedAt.setTime(QTime(r.finishedAt.time().hour(), r.finishedAt.time().minute()));
        r.srcBytes = 1'400'000'000 + qint64(i) * 7'000'000;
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
            r.duration = 2400 + i % 600;
            r.outBytes = 600'000'000 + qint64(i) * 3'000'000;
            break;
        }
        records.append(r);
    }
    return records;
}

void makeRunning(Job *job, const QString &stageKey, const QString &stage, double progress)
{
    job->setState(JobState::running());
    job->setStageKey(stageKey);
    job->setStage(stage);
    job->setProgress(progress);
    job->setSpeed(progress > 0 ? QStringLiteral("38.2 MB/s") : QString());
    job->setDetail(progress > 0 ? QStringLiteral("剩余 %1 分钟").arg(int((1 - progress) * 20) + 1) : QString());
}

QJsonObject remoteTask(const QString &id, const QString &state, const QString &stage, double progress,
                       const QJsonObject &more)
{
    QJsonObject event{{QStringLiteral("event"), QStringLiteral("rtask")},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("file"), QStringLiteral("/home/pan/下载/%1.mkv").arg(id)},
                      {QStringLiteral("state"), state},
                      {QStringLiteral("p"), progress}};
    if (!stage.isEmpty())
        event.insert(QStringLiteral("stage"), stage);
    for (auto it = more.begin(); it != more.end(); ++it)
        event.insert(it.key(), it.value());
    return event;
}

bool waitForSettings(AppModel &model)
{
    return QTest::qWaitFor([&] { return model.config().has_value() && !model.categories().isEmpty(); }, 20000);
}

}  // namespace tavo::test
