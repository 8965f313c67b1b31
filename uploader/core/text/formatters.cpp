/*
 * Turns byte and second counts into short Chinese display texts. Each function first takes the
 * whole part of its double through wholePartClamped. fmtBytes then walks a table of units from KB
 * upward, and each unit has its own number of decimals. trimmedDecimal removes the zeros that a
 * fixed-decimal rendering leaves behind.
 */
#include "uploader/core/text/formatters.h"

#include "qt/base/json_fields.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Whatever the encoder sent, a text comes out: odd counts are clamped, not refused.
using JsonFields::wholePartClamped;

QString trimmedDecimal(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

}  // namespace

QString fmtBytes(double bytes)
{
    // The fraction is dropped first. 1500.7 counts as 1500, which the KB step then rounds to 2 KB.
    const qint64 count = wholePartClamped(bytes);
    const double size = std::abs(double(count));
    if (size < 1000)
        return QString::number(count) + QStringLiteral(" 字节");

    struct Unit {
        const char *name;
        int decimals;
    };
    static constexpr Unit units[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};
    const char *sign = count < 0 ? "-" : "";
    double scaled = size / 1000;
    for (size_t i = 0; i < std::size(units); ++i) {
        const double factor = std::pow(10.0, units[i].decimals);
        // Each unit rounds to its own decimals before the test. For 1550000, scaled is 1.55 in the
        // MB step, and one decimal rounds it to 1.6.
        const double rounded = std::round(scaled * factor) / factor;
        // 999.6 KB shows as 1 MB, not as 1000 KB.
        if (rounded < 1000 || i + 1 == std::size(units))
            return QLatin1String(sign) + trimmedDecimal(rounded, units[i].decimals) + QLatin1Char(' ') +
                   QLatin1String(units[i].name);
        // The last unit always returns, so the empty return after the loop is never reached.
        scaled /= 1000;
    }
    return {};
}

QString fmtDuration(double seconds)
{
    // Negative values become 0. Past an hour the seconds are dropped, and hours are never folded
    // into days.
    const qint64 s = std::max<qint64>(0, wholePartClamped(seconds));
    if (s < 60)
        return QString::number(s) + QStringLiteral(" 秒");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" 分 ") + QString::number(s % 60) + QStringLiteral(" 秒");
    return QString::number(s / 3600) + QStringLiteral(" 小时 ") + QString::number((s % 3600) / 60) +
           QStringLiteral(" 分");
}

QString fmtTimeTaken(double seconds)
{
    if (wholePartClamped(seconds) < 1)
        return QStringLiteral("用时不到 1 秒");
    return QStringLiteral("用时 ") + fmtDuration(seconds);
}

QString fmtMinutes(double seconds)
{
    // The negated test also sends NaN to the seconds branch. From 60 on, minutes are rounded half
    // away from zero, so 90 seconds gives 2 分钟.
    if (!(seconds >= 60))
        return QString::number(wholePartClamped(seconds)) + QStringLiteral(" 秒");
    return QString::number(wholePartClamped(std::round(seconds / 60))) + QStringLiteral(" 分钟");
}
