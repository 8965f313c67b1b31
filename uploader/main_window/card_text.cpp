/*
 * Small formatting helpers for card text: joining non-empty parts with the separator, whole
 * percentages, a stage label with its percent, finish times relative to today, and a state
 * description that names a failure.
 */
#include "uploader/main_window/card_text.h"

#include <cmath>

namespace CardText {

QString separator() { return QStringLiteral("  ·  "); }

QString join(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator());
}

int percent(double fraction)
{
    // NaN, infinity, zero and negatives read 0; fractions above 1 are capped, so 1.7 reads 100.
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    // The small nudge keeps 0.29 × 100 = 28.999… at 29.
    return int(std::floor(std::min(fraction, 1.0) * 100 + 1e-9));
}

QString stageWithPercent(const QString &stage, double progress)
{
    // Progress of 0 or below shows the bare stage; 0.5 gives the stage followed by two spaces and
    // "50%".
    if (progress > 0)
        return stage + QStringLiteral("  %1%").arg(percent(progress));
    return stage;
}

QString finishTime(const QDateTime &when, const QDateTime &now)
{
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    // Both dates are taken in local time, so a UTC timestamp past local midnight counts as today.
    if (day == today)
        return QStringLiteral("今天 ") + clock;
    if (day == today.addDays(-1))
        return QStringLiteral("昨天 ") + clock;
    if (day.year() == today.year())
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(clock);
    return QStringLiteral("%1年%2月%3日 %4").arg(day.year()).arg(day.month()).arg(day.day()).arg(clock);
}

QString stateDescription(const QString &statusLine, bool failed)
{
    const QString word = QStringLiteral("失败");
    // The failure word and a full-width colon go in front only when the line lacks the word; a
    // line that already contains it, or any line of a job that did not fail, comes back unchanged.
    return failed && !statusLine.contains(word) ? word + QStringLiteral("：") + statusLine : statusLine;
}

}  // namespace CardText
