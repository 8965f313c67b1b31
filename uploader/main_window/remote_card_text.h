#pragma once

#include "uploader/main_window/card_status.h"

#include <QDateTime>
#include <QString>

class RemoteTask;

// What a remote-task card writes: its meta line and status line.
namespace RemoteCardText {

QString meta(const RemoteTask &task, const QDateTime &now = QDateTime::currentDateTime());
CardStatus status(const RemoteTask &task);
// The card's description for assistive tools (CardText::stateDescription).
QString stateDescription(const RemoteTask &task);

}  // namespace RemoteCardText
