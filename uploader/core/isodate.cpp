/*
 * Writes and reads UTC timestamps in one fixed form, whole seconds with a trailing Z; parse
 * rejects any other shape by returning an invalid QDateTime.
 */
#include "uploader/core/isodate.h"

#include <QRegularExpression>
#include <QTimeZone>

QString IsoDate::format(const QDateTime& when)
{
    QDateTime utc = when.toUTC();
    // Drops the milliseconds so that what format writes always matches the shape parse accepts.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime IsoDate::parse(const QString& text)
{
    // Qt's own ISO reader accepts fractions and offsets; the files never hold them.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!shape.match(text).hasMatch())
        return {};
    QDateTime when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!when.isValid())
        return {};
    when.setTimeZone(QTimeZone::utc());
    return when;
}
