#pragma once

#include "tools/devserver/dev_server.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class API;

namespace tavo::test {

// The stand-in server in-process, with an account allowed to manage the film library and one that is not.
class MetaStandIn
{
public:
    static inline const QString kCollector = QStringLiteral("collector-session");
    static inline const QString kUploaderOnly = QStringLiteral("uploader-session");

    MetaStandIn();
    ~MetaStandIn();

    QString url() const;
    std::shared_ptr<API> api(const QString &session = kCollector) const;
    devserver::DevState &state() { return m_server->state(); }
    // The control listing of films and people.
    QJsonObject listing();
    // The film's stored record, or an empty object.
    QJsonObject film(const QString &id);
    QJsonObject person(const QString &id);
    qint64 imageBytes(const QString &kind, const QString &id);
    // Requests of the API listener to path, in order.
    int requests(const std::string &path);

private:
    std::unique_ptr<devserver::DevServer> m_server;
};

}  // namespace tavo::test
