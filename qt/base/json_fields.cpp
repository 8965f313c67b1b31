#include "qt/base/json_fields.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace JsonFields {

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // A fraction, or a number outside 64 bits, is no integer.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2233720368547748e18 || d >= kInt64End)
        return std::nullopt;
    return value.toInteger(static_cast<qint64>(d));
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
        if (!item.isString())
            return {};
        out.append(item.toString());
    }
    return out;
}

}  // namespace JsonFields
