/*
 * Helpers for the main-window tests. makeRunning sets a job's running state, stage and progress
 * directly. remoteTask builds the JSON object of one rtask event. waitForSettings polls until the
 * model has both its config and its categories.
 */
#include "uploader/main_window/testing/sample_queue.h"

#include "uploader/core/app_model.h"
#include "uploader/core/job.h"

#include <QTest>

namespace tavo::test {

void makeRunning(Job *job, const QString &stageKey, const QString &stage, double progress)
{
    job->setState(JobState::running());
    job->setStageKey(stageKey);
    job->setStage(stage);
    job->setProgress(progress);
    job->setSpeed(progress > 0 ? QStringLiteral("38.2 MB/s") : QString());
    // Example: progress 0.5 gives int(0.5 * 20) + 1, which reads 11 minutes; at progress 0 the
    // speed and detail are both cleared.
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
    // Entries in more are inserted after the defaults, so a key such as file, state or p replaces
    // the default of that name.
    for (auto it = more.begin(); it != more.end(); ++it)
        event.insert(it.key(), it.value());
    return event;
}

bool waitForSettings(AppModel &model)
{
    // Gives up and returns false if both are not present after 20 seconds.
    return QTest::qWaitFor([&] { return model.config().has_value() && !model.categories().isEmpty(); }, 20000);
}

}  // namespace tavo::test
