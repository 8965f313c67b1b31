#pragma once

#include "uploader/core/records/data_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <optional>

// A JSON array of records in one of the uploader's files; one bad element makes the whole file
// unreadable, and an unreadable file is kept aside before it counts as empty.
namespace RecordFile {

template <typename Record> std::optional<QList<Record>> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Record> records;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isObject())
            return std::nullopt;
        auto record = Record::fromJson(value.toObject());
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    return records;
}

template <typename Record> QList<Record> load(const QString &path)
{
    const std::optional<QByteArray> bytes = DataFile::read(path);
    if (!bytes)
        return {};
    if (auto records = decode<Record>(*bytes))
        return *records;
    DataFile::keepAside(path);
    return {};
}

template <typename Record> QByteArray encode(const QList<Record> &records, QJsonDocument::JsonFormat format)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return QJsonDocument(array).toJson(format);
}

template <typename Record>
std::optional<SaveProblem> save(const QString &path, const QList<Record> &records, QJsonDocument::JsonFormat format)
{
    return DataFile::write(path, encode(records, format));
}

}  // namespace RecordFile
