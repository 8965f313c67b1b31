#include "uploader/core/text/iso_date.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

QDateTime wholeSeconds(const QDateTime &when)
{
    QDateTime utc = when.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc;
}

}  // namespace

QString IsoDate::format(const QDateTime &when)
{
    return wholeSeconds(when).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime IsoDate::now() { return wholeSeconds(QDateTime::currentDateTimeUtc()); }

QDateTime IsoDate::parse(const QString &text)
{
    // Qt's own ISO reader accepts fractions and offsets; the files never hold them.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!shape.match(text).hasMatch())
        return {};
    // Read the fields as UTC directly: a local reading fails for times in a daylight-saving gap.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}
