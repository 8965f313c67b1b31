/*
 * Turns a RemoteTask into the text a remote-task card shows: a meta line of parts joined by
 * CardText::join, a status text and colour chosen by the task's state string, and an accessibility
 * description built from that status. States are compared with ContractText::is against the
 * task_state constants. A state matching none of the checked ones falls through to the interrupted
 * status with the task's message.
 */
#include "uploader/main_window/remote_card_text.h"

#include "qt/kit/theme.h"
#include "uploader/core/records/remote_task.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/formatters.h"
#include "uploader/core/text/stage_labels.h"
#include "uploader/main_window/card_text.h"

namespace RemoteCardText {

namespace taskState = tavo::contract::task_state;
using ContractText::is;

QString meta(const RemoteTask &task, const QDateTime &now)
{
    QStringList parts{QStringLiteral("后台下发")};
    // Each part appears only when its value is set or positive, e.g. a task with srcBytes 0 has no
    // "原片" part.
    if (task.finishedAt)
        parts << CardText::finishTime(*task.finishedAt, now);
    if (task.srcBytes > 0)
        parts << QStringLiteral("原片 ") + fmtBytes(double(task.srcBytes));
    if (task.duration > 0)
        parts << fmtMinutes(task.duration);
    if (task.outBytes > 0)
        parts << QStringLiteral("入库 ") + fmtBytes(double(task.outBytes));
    if (!task.series.isEmpty()) {
        QString series = QStringLiteral("剧集：") + task.series;
        // The episode is added only from 1 up, so episode 0 shows the series name alone.
        if (task.episode >= 1)
            series += QStringLiteral(" 第 %1 集").arg(task.episode);
        parts << series;
    }
    // Time taken appears only for done tasks with both timestamps; secsTo gives the seconds
    // between them.
    if (task.startedAt && task.finishedAt && is(task.state, taskState::kDone))
        parts << fmtTimeTaken(double(task.startedAt->secsTo(*task.finishedAt)));
    return CardText::join(parts);
}

CardStatus status(const RemoteTask &task)
{
    const QString &state = task.state;
    if (is(state, taskState::kQueued))
        return {QStringLiteral("排队中（等前面的任务做完）"), Theme::text3()};
    if (is(state, taskState::kRunning))
        return {CardText::stageWithPercent(StageLabels::remoteTask(task.stage), task.progress), Theme::text2(), 1,
                false, true};
    if (is(state, taskState::kDone))
        return {QStringLiteral("已入库  ·  ID ") + task.vid.value_or(QString()), Theme::withOpacity(Theme::ok(), 0.9)};
    if (is(state, taskState::kFailed))
        return {task.msg.value_or(QStringLiteral("失败")), Theme::bad(), 3, true};
    // Every other state, paused among them, shows the task's message or "已中断".
    return {task.msg.value_or(QStringLiteral("已中断")), Theme::text3()};
}

QString stateDescription(const RemoteTask &task)
{
    // The failed flag is passed separately, so the description does not depend on the status
    // colour.
    return CardText::stateDescription(status(task).text, is(task.state, taskState::kFailed));
}

}  // namespace RemoteCardText
