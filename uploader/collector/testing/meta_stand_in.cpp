/*
 * Starts the development server in-process with two sessions, one granted both "video.upload" and
 * "meta.manage" and one only "video.upload", and wraps it for tests. Tests get API clients bound
 * to a session, then read back what the server stored through the state: the film and people
 * listing, single records, image sizes and request counts per path.
 */
#include "uploader/collector/testing/meta_stand_in.h"

#include "uploader/core/api.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tavo::test {

MetaStandIn::MetaStandIn()
{
    devserver::DevConfig config;
    config.Accounts.push_back({"editor", kCollector.toStdString(), "", {"video.upload", "meta.manage"}, ""});
    config.Accounts.push_back({"uploader", kUploaderOnly.toStdString(), "", {"video.upload"}, ""});
    (void)devserver::checkDevConfig(config);
    m_server = std::make_unique<devserver::DevServer>(std::move(config));
    if (const tavo::Error e = m_server->start())
        qFatal("stand-in server did not start: %s", e.message().c_str());
}

MetaStandIn::~MetaStandIn() = default;

QString MetaStandIn::url() const { return QString::fromStdString(m_server->apiURL()); }

std::shared_ptr<API> MetaStandIn::api(const QString &session) const { return std::make_shared<API>(url(), session); }

QJsonObject MetaStandIn::listing()
{
    // The state's listing is serialised to JSON text and parsed again to turn it into a Qt JSON
    // object.
    const std::string text = state().meta.listing().dump();
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

namespace {

QJsonObject entry(const QJsonObject &listing, const QString &list, const QString &id)
{
    // Linear search of the named array for an element whose "id" equals id; a missing array or id
    // gives an empty object.
    for (const QJsonValue &v : listing.value(list).toArray()) {
        if (v.toObject().value(QStringLiteral("id")).toString() == id)
            return v.toObject();
    }
    return {};
}

}  // namespace

QJsonObject MetaStandIn::film(const QString &id)
{
    // The "record" field of the matching films entry; an empty object when the film or its record
    // is absent.
    return entry(listing(), QStringLiteral("films"), id).value(QStringLiteral("record")).toObject();
}

QJsonObject MetaStandIn::person(const QString &id)
{
    return entry(listing(), QStringLiteral("people"), id).value(QStringLiteral("record")).toObject();
}

qint64 MetaStandIn::imageBytes(const QString &kind, const QString &id)
{
    const auto bytes = state().meta.image(kind.toStdString(), id.toStdString());
    // A missing image reads as 0 bytes, the same as an empty one.
    return bytes ? qint64(bytes->size()) : 0;
}

int MetaStandIn::requests(const std::string &path)
{
    int n = 0;
    // Counts log entries whose path matches exactly, so paths that differ only in query or
    // trailing slash are counted apart.
    for (const auto &r : state().log.list())
        n += r.Path == path ? 1 : 0;
    return n;
}

}  // namespace tavo::test
