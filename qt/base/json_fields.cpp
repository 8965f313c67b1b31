/*
 * Lenient readers of JSON values. Each gives nothing, and does not fail, for a value that is
 * absent, of another type or outside the 64-bit range. within64Bits defines that range once for
 * every number reader.
 */
#include "qt/base/json_fields.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace JsonFields {

namespace {
// The check compares sizes, so -2^63 falls outside as 2^63 does, and the casts below stay within
// qint64.
bool within64Bits(double d) { return std::isfinite(d) && std::abs(d) < kInt64End; }
}  // namespace

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble() || !within64Bits(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> integer(const QJsonValue &value)
{
    const std::optional<double> d = number(value);
    // The double is checked first, so 1.5 or 1e30 is refused before toInteger is called.
    if (!d || std::trunc(*d) != *d)
        return std::nullopt;
    // A whole number the parser kept as an integer is read exactly, beyond 2^53 too.
    return value.toInteger(static_cast<qint64>(*d));
}

std::optional<qint64> wholePart(double value)
{
    if (!within64Bits(value))
        return std::nullopt;
    return static_cast<qint64>(value);
}

qint64 wholePartClamped(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (const std::optional<qint64> whole = wholePart(value))
        return *whole;
    // Beyond the range: 1e30 gives the qint64 maximum and -1e30 the minimum.
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

std::optional<QString> text(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyText(const QJsonValue &value)
{
    std::optional<QString> read = text(value);
    if (read && read->isEmpty())
        return std::nullopt;
    return read;
}

QStringList texts(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        // One item that is not a string empties the whole list, as a value that is not an array
        // does.
        if (!item.isString())
            return {};
        out.append(item.toString());
    }
    return out;
}

}  // namespace JsonFields
