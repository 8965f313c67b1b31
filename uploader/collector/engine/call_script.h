#pragma once

#include <QJsonObject>
#include <QString>

// The JavaScript of one isolated call: sets the web-channel bridge up once per document, evaluates the script, awaits
// the body and reports its value, its failure and its progress messages to the bridge under the call's id.
namespace CallScript {

inline const QString kStarted = QStringLiteral("tavo-started");

// The bridge set-up text of the web channel's client library; empty when it is not available.
QString channelLibrary();
// body becomes an async function taking args' names in their (sorted) order; names must be identifiers.
QString build(int id, const QString &script, const QString &body, const QJsonObject &args);

}  // namespace CallScript
