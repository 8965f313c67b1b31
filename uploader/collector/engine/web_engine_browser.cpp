#include "uploader/collector/engine/web_engine_browser.h"

#include "uploader/collector/engine/call_script.h"
#include "uploader/collector/engine/guarded_page.h"
#include "uploader/collector/engine/script_bridge.h"

#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

const QString kNavigated = QStringLiteral("页面在读取时跳转或刷新了，这次读取已中止");
const QString kRendererGone = QStringLiteral("页面进程意外退出了，请刷新页面后再试");
const QString kTooLong = QStringLiteral("页面太久没有给出结果，这次读取已中止");
const QString kNotStarted = QStringLiteral("页面脚本没能运行");

// A load that showed the site's own page, whatever its status: the engine reports an HTTP error answer (the
// site's verification page comes with 403, a missing person with 404) as failed, though its body is on screen.
// Only a load that left no page of the site (refused, unresolved, an engine error page) failed.
bool gavePage(const QWebEngineLoadingInfo &info)
{
    if (info.isErrorPage())
        return false;
    return info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
           (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain);
}

}  // namespace

WebEngineBrowser::WebEngineBrowser(std::function<bool(const QUrl &)> allowed, QObject *parent)
    : Browser(parent), m_profile(new QWebEngineProfile(kProfileName, this)), m_loadTimer(new QTimer(this))
{
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_page->triggerAction(QWebEnginePage::Stop);
    });

    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_profile->setHttpUserAgent(m_profile->httpUserAgent() + QLatin1Char(' ') + kUserAgentTail);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page = new GuardedPage(m_profile, std::move(allowed), this);
    m_bridge = new ScriptBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);

    connect(m_bridge, &ScriptBridge::finished, this, [this](int id, const QJsonValue &value, const QString &error) {
        finishCall(id, value.isString() ? std::optional<QString>(value.toString()) : std::nullopt, error);
    });
    connect(m_bridge, &ScriptBridge::progressed, this, [this](int id, const QJsonValue &body) {
        if (m_pending.contains(id))
            emit progressMessage(body.toVariant());
    });

    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::onLoading);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] {
        failAll(kNavigated);
        emit stateChanged();
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, &Browser::stateChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { failAll(kRendererGone); });
}

WebEngineBrowser::~WebEngineBrowser()
{
    failAll(kNavigated);
    // The page must go before its profile.
    delete m_view;
    delete m_page;
}

QUrl WebEngineBrowser::url() const { return m_page->url(); }

QString WebEngineBrowser::title() const
{
    // A page without a title reports its address instead.
    const QString title = m_page->title();
    return title == m_page->url().toString() || title == m_page->url().toString(QUrl::RemoveScheme).mid(2) ? QString()
                                                                                                           : title;
}

bool WebEngineBrowser::canGoBack() const { return m_page->history()->canGoBack(); }

bool WebEngineBrowser::canGoForward() const { return m_page->history()->canGoForward(); }

void WebEngineBrowser::load(const QUrl &url)
{
    m_staleUrl = m_loading ? m_loadingUrl : QUrl();
    m_ownLoad = true;
    m_page->load(url);
}

void WebEngineBrowser::back() { m_page->triggerAction(QWebEnginePage::Back); }

void WebEngineBrowser::forward() { m_page->triggerAction(QWebEnginePage::Forward); }

void WebEngineBrowser::reload() { m_page->triggerAction(QWebEnginePage::Reload); }

void WebEngineBrowser::onLoading(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        failAll(kNavigated);
        m_loading = true;
        m_failed = false;
        m_timedOut = false;
        m_loadingUrl = info.url();
        m_loadTimer->start(m_loadLimitMs);
        emit stateChanged();
        return;
    }
    m_loadTimer->stop();
    m_loading = false;
    const bool ok = gavePage(info) && !m_timedOut;
    // A stopped load keeps what it showed; only a failure without a page of the site is a failed load.
    m_failed = m_timedOut || (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && !ok);
    emit stateChanged();
    // A load replaced by ours may still report its end (under its own address); a load that was under way when ours
    // began may also report no start for ours. So ours ends with the first end that is not the replaced load's.
    if (!m_ownLoad)
        return;
    if (!m_staleUrl.isEmpty() && info.url() == m_staleUrl) {
        m_staleUrl.clear();
        return;
    }
    m_ownLoad = false;
    m_staleUrl.clear();
    emit loadEnded(ok);
}

void WebEngineBrowser::callAsync(const QString &script, const QString &body, const QJsonObject &args, CallDone done)
{
    const int id = ++m_nextCall;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { finishCall(id, std::nullopt, kTooLong); });
    timer->start(m_callLimitMs);
    m_pending.insert(id, {std::move(done), timer});
    m_page->runJavaScript(CallScript::build(id, script, body, args), QWebEngineScript::ApplicationWorld,
                          [self = QPointer<WebEngineBrowser>(this), id](const QVariant &started) {
                              if (self && started.toString() != CallScript::kStarted)
                                  self->finishCall(id, std::nullopt, kNotStarted);
                          });
}

void WebEngineBrowser::finishCall(int id, const std::optional<QString> &text, const QString &error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending call = std::move(*it);
    m_pending.erase(it);
    call.timer->deleteLater();
    call.done(text, error);
}

void WebEngineBrowser::failAll(const QString &why)
{
    const QList<int> ids = m_pending.keys();
    for (int id : ids)
        finishCall(id, std::nullopt, why);
}

void WebEngineBrowser::evaluate(const QString &expression, std::function<void(const QVariant &)> done)
{
    auto once = std::make_shared<std::function<void(const QVariant &)>>(std::move(done));
    auto finish = [once](const QVariant &value) {
        if (*once) {
            auto call = std::move(*once);
            *once = nullptr;
            call(value);
        }
    };
    QTimer::singleShot(kEvaluateLimitMs, this, [finish] { finish(QVariant()); });
    m_page->runJavaScript(expression, QWebEngineScript::ApplicationWorld, finish);
}

QWidget *WebEngineBrowser::view()
{
    if (!m_view) {
        m_view = new QWebEngineView;
        m_view->setPage(m_page);
    }
    return m_view;
}
