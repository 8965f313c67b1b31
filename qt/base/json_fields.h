#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Lenient reading of JSON that others write (the encoder's lines, the server's and the page
// script's replies): a value that is absent or of another type reads as nothing, so one odd field
// never costs the rest. The strict reader of the uploader's own files takes its range checks from here.
namespace JsonFields {

// 2^63: the first whole number a qint64 cannot hold. A number lies within 64 bits when it is finite and
// its size is below this (so -2^63 lies beyond, as 2^63 does).
inline constexpr double kInt64End = 9.2233720368547758e18;

// The number; nothing for another type, or a number that is not finite or lies beyond 64 bits.
std::optional<double> number(const QJsonValue &value);
// The whole number; nothing for another type, a fraction or a number beyond 64 bits.
std::optional<qint64> integer(const QJsonValue &value);
// The whole part, cut toward zero; nothing for a number that is not finite or lies beyond 64 bits.
std::optional<qint64> wholePart(double value);
// As wholePart, but a number beyond 64 bits stands at the nearer end of the qint64 range and one that is
// not finite counts as 0.
qint64 wholePartClamped(double value);
bool fitsInt(qint64 value);

std::optional<QString> text(const QJsonValue &value);
// As text, with an empty string counting as absent.
std::optional<QString> nonEmptyText(const QJsonValue &value);
// A list of texts; empty when value is none or holds anything else.
QStringList texts(const QJsonValue &value);

}  // namespace JsonFields
