#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Text pieces shared by the job and remote-task cards.
namespace CardText {

// "  ·  ", the separator of meta and status lines.
QString separator();
// The parts that are not empty, joined with the separator.
QString join(const QStringList &parts);
// Whole percent of a 0…1 fraction, so that 0.29 reads 29 (plain truncation of 0.29 × 100 gives 28).
int percent(double fraction);
// The stage label, and "  N%" after it once progress is above 0.
QString stageWithPercent(const QString &stage, double progress);
// A finish time as the lists show it: "今天 HH:mm", "昨天 HH:mm", "M月d日 HH:mm" this year, else with the year.
QString finishTime(const QDateTime &when, const QDateTime &now = QDateTime::currentDateTime());
// Where a job or task stands in words, for assistive tools stepping through the list: its status line, a
// failure named as one where the line does not say so (its colour and the card's icon say it on screen).
QString stateDescription(const QString &statusLine, bool failed);

}  // namespace CardText
