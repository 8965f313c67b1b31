/*
 * Keeps the collector window's state in line with the browser and lends the collection flows their
 * shared services. Browser signals drive it: stateChanged copies address flags, title, history and
 * loading into fields, progressMessage turns page script progress into the progress bar, and
 * loadEnded settles the single pending openAndWait. Each setter stores its value and emits
 * changed, even when the value is unchanged. The collect methods hand the model itself to the flow
 * classes, which drive it through these setters and services.
 */
#include "uploader/collector/model/douban_model.h"

#include "uploader/collector/model/batch_collection.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/film_collection.h"
#include "uploader/collector/model/page_script.h"
#include "uploader/collector/model/person_collection.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTimer>

DoubanModel::DoubanModel(std::unique_ptr<Browser> browser, std::unique_ptr<ImageSource> images, QObject *parent)
    : QObject(parent), m_web(std::move(browser)), m_images(std::move(images))
{
    // A missing setting reads as 0, and any value below 1 falls back to the default of 30.
    const int stored = QSettings().value(kMaxPeopleKey, 0).toInt();
    m_maxPeople = stored < 1 ? kDefaultMaxPeople : stored;
    // Connected before the first load so that the start page's own signals are mirrored.
    connect(m_web.get(), &Browser::stateChanged, this, &DoubanModel::mirrorBrowser);
    connect(m_web.get(), &Browser::progressMessage, this, &DoubanModel::onProgress);
    connect(m_web.get(), &Browser::loadEnded, this, &DoubanModel::endWait);
    mirrorBrowser();
    m_web->load(DoubanSites::startPage());
}

DoubanModel::~DoubanModel()
{
    // The browser's last signals must not reach a half-destroyed model.
    m_web->disconnect(this);
}

void DoubanModel::mirrorBrowser()
{
    const QUrl url = m_web->url();
    m_pageTitle = m_web->title();
    m_canGoBack = m_web->canGoBack();
    m_canGoForward = m_web->canGoForward();
    m_loading = m_web->isLoading();
    // Both flags come from the address pattern alone, not from the page's content.
    m_onMoviePage = subjectID(url).has_value();
    m_onPersonPage = personID(url).has_value();
    emit changed();
}

void DoubanModel::setNeedDetail(const NeedDetailList &list)
{
    m_needDetail = list;
    emit changed();
}

void DoubanModel::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

void DoubanModel::setProgress(const QString &text, double value)
{
    m_progressText = text;
    m_progressValue = value;
    emit changed();
}

void DoubanModel::setProgressText(const QString &text)
{
    m_progressText = text;
    emit changed();
}

void DoubanModel::setProgressValue(double value)
{
    m_progressValue = value;
    emit changed();
}

void DoubanModel::setMaxPeople(int value)
{
    m_maxPeople = value;
    QSettings().setValue(kMaxPeopleKey, value);
    emit changed();
}

void DoubanModel::setRecollect(bool value)
{
    m_recollect = value;
    emit changed();
}

void DoubanModel::setBatchRunning(bool value)
{
    m_batchRunning = value;
    emit changed();
}

void DoubanModel::setBatchStop(bool value)
{
    m_batchStop = value;
    emit changed();
}

void DoubanModel::setBatchText(const QString &text)
{
    m_batchText = text;
    emit changed();
}

void DoubanModel::setLastOutline(const QString &text)
{
    m_lastOutline = text;
    emit changed();
}

void DoubanModel::say(const QString &text, int kind)
{
    m_message = text;
    m_messageKind = kind;
    emit changed();
}

void DoubanModel::load(const QString &url)
{
    // An address that is refused is ignored without any message.
    if (const auto address = DoubanSites::allowedAddress(url))
        m_web->load(*address);
}

void DoubanModel::search(const QString &text)
{
    const QString query = text.trimmed();
    // A blank query is ignored; searchPage percent-encodes the rest.
    if (!query.isEmpty())
        m_web->load(DoubanSites::searchPage(query));
}

void DoubanModel::openAndWait(const QString &url, std::function<void(bool)> done)
{
    const auto address = DoubanSites::allowedAddress(url);
    // A refused address answers at once, before any pending wait is ended, so an earlier waiter
    // keeps waiting.
    if (!address)
        return done(false);
    // A newer wait replaces an older one, which then ends as failed.
    endWait(false);
    // The number tags this wait, and the timer only ends the wait if it is still current. For
    // example, wait 3 ends early and endWait raises the number to 4; wait 3's timer then finds 4
    // and does nothing.
    const quint64 number = ++m_waitNumber;
    m_navWaiter = std::move(done);
    m_web->load(*address);
    QTimer::singleShot(m_pacing.pageWaitMs, this, [this, number] {
        if (number == m_waitNumber)
            endWait(false);
    });
}

void DoubanModel::endWait(bool ok)
{
    // loadEnded also fires for plain load() calls; with no waiter it is ignored.
    if (!m_navWaiter)
        return;
    // The waiter is taken and the number raised before the call, so the waiter can start a new
    // openAndWait without it being overwritten or ended by this one.
    auto waiter = std::move(m_navWaiter);
    m_navWaiter = nullptr;
    ++m_waitNumber;
    waiter(ok);
}

std::optional<QString> DoubanModel::subjectID(const QUrl &url) { return DoubanSites::subjectID(url); }

std::optional<QString> DoubanModel::personID(const QUrl &url) { return DoubanSites::personID(url); }

void DoubanModel::runPageScript(const QString &body, const QJsonObject &args, ScriptDone done)
{
    m_web->callAsync(PageScript::text(), body, args, [done](const std::optional<QString> &text, const QString &error) {
        if (!error.isEmpty())
            return done(std::nullopt, error);
        // A successful call that gave no string reports "no object" with an empty error.
        if (!text)
            return done(std::nullopt, {});
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        // Text that is not a JSON object, such as an array, a number or invalid JSON, also gives
        // none.
        done(doc.isObject() ? std::optional<QJsonObject>(doc.object()) : std::nullopt, {});
    });
}

void DoubanModel::imageUserAgent(std::function<void(const QString &)> done)
{
    m_web->evaluate(QStringLiteral("navigator.userAgent"), [done](const QVariant &value) {
        // A failed evaluation (an invalid QVariant) or a non-string value uses the fallback user
        // agent.
        const QString ua = value.typeId() == QMetaType::QString ? value.toString() : QString();
        done(ua.isEmpty() ? kFallbackUserAgent : ua);
    });
}

void DoubanModel::downloadImage(const QString &url, const QString &userAgent, ImageSource::Done done)
{
    m_images->download(url, userAgent, std::move(done));
}

void DoubanModel::onProgress(const QVariant &body)
{
    if (body.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = body.toMap();
    // Only numeric types count; a number sent as a string falls back to the default.
    const auto number = [&map](const char *key, double fallback) {
        const QVariant v = map.value(QLatin1String(key));
        const bool numeric =
            v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
        return numeric ? v.toDouble() : fallback;
    };
    const double done = number("done", 0);
    // The total is raised to at least 1 to avoid dividing by zero, and the fraction is capped at 1
    // and scaled to 0.7. For done 3 of total 6, the bar shows 0.35.
    const double total = std::max(number("total", 1), 1.0);
    const QVariant msg = map.value(QStringLiteral("msg"));
    setProgress(msg.typeId() == QMetaType::QString ? msg.toString() : QString(), std::min(done / total, 1.0) * 0.7);
}

void DoubanModel::collect(std::shared_ptr<API> api, bool force, std::function<void()> done)
{
    FilmCollection::start(this, std::move(api), force, std::move(done));
}

void DoubanModel::collectPerson(std::shared_ptr<API> api, std::function<void()> done)
{
    PersonCollection::start(this, std::move(api), std::move(done));
}

void DoubanModel::collectAllMissing(std::shared_ptr<API> api, std::function<void()> done)
{
    BatchCollection::start(this, std::move(api), std::move(done));
}
