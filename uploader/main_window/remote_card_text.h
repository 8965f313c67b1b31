#pragma once

#include "uploader/main_window/card_status.h"

#include <QDateTime>
#include <QString>

class RemoteTask;

// What a remote-task card writes: its stage labels, meta line and status line.
namespace RemoteCardText {

// The remote card's own stage labels; an unknown key is shown as it is.
QString stageName(const QString &key);
QString meta(const RemoteTask &task, const QDateTime &now = QDateTime::currentDateTime());
CardStatus status(const RemoteTask &task);

}  // namespace RemoteCardText
