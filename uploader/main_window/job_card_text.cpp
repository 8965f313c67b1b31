/*
 * Writes the text of a job card. meta joins the finish time (finished jobs only), the source, the
 * duration, the stored size and the chosen options through CardText::join. status picks the status
 * text and colour for each state, with Running built from the stage, percentage and detail.
 * stateDescription wraps that status text for assistive tools and marks failures.
 */
#include "uploader/main_window/job_card_text.h"

#include "qt/kit/theme.h"
#include "uploader/core/job.h"
#include "uploader/core/text/formatters.h"
#include "uploader/main_window/card_text.h"

#include <QUrl>

namespace JobCardText {

namespace {

// A local file shows its size, preferring the file's current size over srcBytes; with neither
// known, the part is empty. A link shows its host, or a fixed word when the URL yields no host.
QString source(const Job &job)
{
    if (job.isFileUrl()) {
        const qint64 current = job.fileSize();
        const qint64 size = current >= 1 ? current : job.srcBytes();
        return size >= 1 ? QStringLiteral("原片 ") + fmtBytes(double(size)) : QString();
    }
    const QString host = QUrl(job.url()).host();
    return host.isEmpty() ? QStringLiteral("链接") : host;
}

// No series title gives an empty part; the episode number is added only when one is set.
QString series(const JobOptions &options)
{
    if (options.seriesTitle.isEmpty())
        return {};
    QString text = QStringLiteral("剧集：") + options.seriesTitle;
    if (options.episode)
        text += QStringLiteral(" 第 %1 集").arg(*options.episode);
    return text;
}

}  // namespace

QString meta(const Job &job, const QDateTime &now)
{
    const JobOptions options = job.options();
    QStringList parts;
    // A finished job without a valid finish time shows no time.
    if (job.state().isFinished() && job.finishedAt().isValid())
        parts << CardText::finishTime(job.finishedAt(), now);
    parts << source(job);
    if (job.duration() > 0)
        parts << fmtMinutes(job.duration());
    if (job.outBytes() > 0)
        parts << QStringLiteral("入库 ") + fmtBytes(double(job.outBytes()));
    parts << options.categoryName;
    // Only the profile named "original" is mentioned; other profiles add nothing.
    if (options.profile == QLatin1String("original"))
        parts << QStringLiteral("原画质");
    if (options.watermark)
        parts << QStringLiteral("水印");
    if (options.posterPath)
        parts << QStringLiteral("带海报");
    parts << series(options);
    return CardText::join(parts);
}

CardStatus status(const Job &job)
{
    const JobState state = job.state();
    switch (state.kind()) {
    case JobState::Done: {
        QString text = QStringLiteral("已入库  ·  ID ") + state.vid();
        if (!job.detail().isEmpty())
            text += CardText::separator() + job.detail();
        return {text, Theme::withOpacity(Theme::ok(), 0.9), 3};
    }
    case JobState::Failed: return {state.reason(), Theme::bad(), 3, true};
    case JobState::Waiting: return {QStringLiteral("排队中"), Theme::text3()};
    case JobState::Cancelled: return {QStringLiteral("已取消"), Theme::text3()};
    case JobState::Running: break;
    }
    // Only Running leaves the switch: the stage with its percentage and the job's detail, joined
    // as one line.
    const QString text = CardText::join({CardText::stageWithPercent(job.stage(), job.progress()), job.detail()});
    return {text, Theme::text2(), 1, false, true};
}

QString stateDescription(const Job &job)
{
    return CardText::stateDescription(status(job).text, job.state().kind() == JobState::Failed);
}

}  // namespace JobCardText
