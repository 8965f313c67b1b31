#include "uploader/core/records/event_fields.h"

#include "uploader/core/text/contract_text.h"

#include <QJsonDocument>

namespace EventFields {

std::optional<QJsonObject> parse(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject() || !doc.object().value(ContractText::name(tavo::contract::kEventKey)).isString())
        return std::nullopt;
    return doc.object();
}

QString name(const QJsonObject &event) { return event.value(ContractText::name(tavo::contract::kEventKey)).toString(); }

std::optional<QString> text(const QJsonObject &event, std::string_view key)
{
    const QJsonValue value = event.value(ContractText::name(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyText(const QJsonObject &event, std::string_view key)
{
    std::optional<QString> value = text(event, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

}  // namespace EventFields
