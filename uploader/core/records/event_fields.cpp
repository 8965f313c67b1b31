/*
 * Reads one event line from an encoder child: parse keeps only a JSON object whose event key holds
 * a string, and the accessors look each contract key up by its text name, then hand the value to
 * the lenient JsonFields readers.
 */
#include "uploader/core/records/event_fields.h"

#include "qt/base/json_fields.h"
#include "uploader/core/text/contract_text.h"

#include <QJsonDocument>

namespace EventFields {

std::optional<QJsonObject> parse(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    // Text that is not valid JSON gives a null document, which is not an object, so it is refused
    // here as well.
    if (!doc.isObject() || !doc.object().value(ContractText::name(tavo::contract::kEventKey)).isString())
        return std::nullopt;
    return doc.object();
}

QString name(const QJsonObject &event) { return event.value(ContractText::name(tavo::contract::kEventKey)).toString(); }

std::optional<QString> text(const QJsonObject &event, std::string_view key)
{
    return JsonFields::text(event.value(ContractText::name(key)));
}

std::optional<QString> nonEmptyText(const QJsonObject &event, std::string_view key)
{
    return JsonFields::nonEmptyText(event.value(ContractText::name(key)));
}

}  // namespace EventFields
