#pragma once

#include "uploader/main_window/card_status.h"

#include <QDateTime>
#include <QString>

class Job;

// What a job card writes: its meta line and status line.
namespace JobCardText {

QString meta(const Job &job, const QDateTime &now = QDateTime::currentDateTime());
CardStatus status(const Job &job);
// The card's description for assistive tools (CardText::stateDescription).
QString stateDescription(const Job &job);

}  // namespace JobCardText
