#pragma once

#include <QDateTime>
#include <QString>

// The one date form of the uploader's files: ISO 8601 in UTC, whole seconds, zone letter Z.
namespace IsoDate {

QString format(const QDateTime &when);
// The current time as the files keep it (whole seconds, UTC): what is shown from it before a save
// reads the same after a load.
QDateTime now();
// Invalid QDateTime for any other form (fractions and offsets included).
QDateTime parse(const QString &text);

}  // namespace IsoDate
