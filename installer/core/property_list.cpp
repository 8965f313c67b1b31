/*
 * Parses XML property lists with a streaming reader into nested Qt values, and writes flat string
 * dictionaries back out. parse requires a plist element whose first child is a dict, then hands
 * the reader to readDict. readDict and readArray call readValue for each child element, and
 * readValue recurses back into them for nested containers, passing a depth that grows by one per
 * container. Any helper returns nullopt at the first malformed element, and that failure
 * propagates to the top, so a partly read map is never returned.
 */
#include "installer/core/property_list.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Deeper nesting is refused rather than followed: a hostile file would exhaust the stack.
constexpr int kMaxDepth = 64;

// Declared ahead because readDict and readArray call readValue, which calls them back.
std::optional<QVariant> readValue(QXmlStreamReader &xml, int depth);

// Reads the children of <dict> up to its end tag; the reader stands on the start tag.
std::optional<QVariant> readDict(QXmlStreamReader &xml, int depth)
{
    QVariantMap map;
    while (xml.readNextStartElement()) {
        // Each entry must open with key; a value with no key before it fails the whole dictionary.
        if (xml.name() != QLatin1String("key"))
            return std::nullopt;
        const QString key = xml.readElementText();
        // A key followed directly by the dictionary's end tag fails rather than storing an empty
        // value.
        if (!xml.readNextStartElement())
            return std::nullopt;
        auto value = readValue(xml, depth);
        if (!value)
            return std::nullopt;
        // A repeated key overwrites the earlier value, so the last one wins.
        map.insert(key, *value);
    }
    // readNextStartElement also returns false on a reader error, which is told apart from a clean
    // end tag here.
    return xml.hasError() ? std::nullopt : std::optional<QVariant>(map);
}

std::optional<QVariant> readArray(QXmlStreamReader &xml, int depth)
{
    QVariantList list;
    while (xml.readNextStartElement()) {
        auto value = readValue(xml, depth);
        if (!value)
            return std::nullopt;
        list.append(*value);
    }
    return xml.hasError() ? std::nullopt : std::optional<QVariant>(list);
}

std::optional<QVariant> readValue(QXmlStreamReader &xml, int depth)
{
    const auto name = xml.name();
    // parse enters the top dict at depth 1, so a container met while depth is 64 is refused: at
    // most 64 nested containers, the top dict included.
    if ((name == QLatin1String("dict") || name == QLatin1String("array")) && depth >= kMaxDepth)
        return std::nullopt;
    if (name == QLatin1String("dict"))
        return readDict(xml, depth + 1);
    if (name == QLatin1String("array"))
        return readArray(xml, depth + 1);
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Booleans are empty elements; this moves past the end tag without reading any text.
        xml.skipCurrentElement();
        return QVariant(value);
    }
    // Fails when a scalar element holds child elements.
    const QString text = xml.readElementText();
    if (xml.hasError())
        return std::nullopt;
    if (name == QLatin1String("string"))
        return QVariant(text);
    if (name == QLatin1String("integer")) {
        bool ok = false;
        // Surrounding spaces are allowed: " 42 " gives 42, while "4.2" fails the whole list.
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (name == QLatin1String("date"))
        return QVariant(QDateTime::fromString(text.trimmed(), Qt::ISODate));
    if (name == QLatin1String("data"))
        return QVariant(QByteArray::fromBase64(text.toLatin1()));
    return std::nullopt;
}

}  // namespace

namespace PropertyList {

std::optional<QVariantMap> parse(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("dict"))
        return std::nullopt;
    auto value = readDict(xml, 1);
    if (!value)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

QByteArray writeStrings(const QMap<QString, QString> &values)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("dict"));
    // QMap iterates in key order, so the same values always give the same bytes.
    for (auto it = values.begin(); it != values.end(); ++it) {
        xml.writeTextElement(QStringLiteral("key"), it.key());
        xml.writeTextElement(QStringLiteral("string"), it.value());
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

}  // namespace PropertyList
