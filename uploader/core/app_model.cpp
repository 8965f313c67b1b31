/*
 * Holds the signed-in state: server, username, API client, account, categories and transcoding
 * settings, together with the job queue and the remote agent. Construction restores the saved
 * server and token and, when both are usable, schedules a refresh. refresh reads the account once,
 * then the categories and local settings in parallel, and finishRefresh hands the session to the
 * queue and the remote agent. A 401 from these reads, or from the queue or the remote agent, ends
 * the session through expire; other failures land in m_loadError. The asynchronous callbacks hold
 * a QPointer and do nothing once the model is gone.
 */
#include "uploader/core/app_model.h"

#include "uploader/core/desktop/keychain_token_store.h"
#include "uploader/core/queue.h"
#include "uploader/core/remote.h"
#include "uploader/core/settings_keys.h"

#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

// What a failed start-up read names before the failure itself.
const QString kAccountRead = QStringLiteral("读取账号信息失败：");
const QString kCategoriesRead = QStringLiteral("读取分类失败：");
const QString kSettingsRead = QStringLiteral("读取转码设置失败：");

// The two lists of a refresh arrive in any order; the settings wait for the categories.
struct ListReads {
    // categoriesDone is set only when the categories succeed. failed also marks a refresh that has
    // settled, so later callbacks do nothing.
    bool categoriesDone = false;
    bool failed = false;
    std::optional<LocalConfig> config;
    std::optional<APIError> configError;
};

// The server ends the session; its answer changes nothing here.
void sendLogout(const API &client)
{
    // The empty callback ignores any reply or error.
    client.request(QStringLiteral("POST"), QStringLiteral("/api/logout"), std::nullopt, [](auto &&...) {});
}

}  // namespace

AppModel::AppModel(std::unique_ptr<TokenStore> tokens, std::unique_ptr<SleepInhibitor> inhibitor, QObject *parent)
    : QObject(parent), m_tokens(tokens ? std::move(tokens) : std::make_unique<KeychainTokenStore>())
{
    QSettings settings;
    m_server = settings.value(SettingsKeys::kServer).toString();
    m_username = settings.value(SettingsKeys::kUsername).toString();
    m_queue = new Queue(std::move(inhibitor), this);
    m_remote = new Remote(this);
    connect(m_queue, &Queue::savesChanged, this, &AppModel::savesChanged);
    connect(m_remote, &Remote::savesChanged, this, &AppModel::savesChanged);
    // This client has no server and no session. Its requests fail in prepare, because "" plus a
    // path has no scheme, until a token or login replaces it.
    m_api = std::make_shared<API>(QString(), QString());
    // Stale work is cleaned off the main thread, at low priority.
    QThreadPool::globalInstance()->start([] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        Queue::cleanStaleWork();
    });
    const QPointer<AppModel> self(this);
    m_queue->setOnSessionExpired([self] {
        if (self)
            self->expire();
    });
    m_remote->setOnSessionExpired([self] {
        if (self)
            self->expire();
    });

    // A token with control characters would inject headers; it counts as none.
    const QString token = m_tokens->read();
    // Both the token and the server are needed. The session is trusted until the deferred refresh
    // hears otherwise; the refresh waits for the event loop, after construction has finished.
    if (API::isUsableToken(token) && !m_server.isEmpty()) {
        m_api = std::make_shared<API>(m_server, token);
        m_loggedIn = true;
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

AppModel::~AppModel() = default;

void AppModel::setServer(const QString &value)
{
    m_server = value;
    emit changed();
}

void AppModel::setUsername(const QString &value)
{
    m_username = value;
    emit changed();
}

void AppModel::clearLoadError()
{
    // Nothing is emitted when there is no error to clear.
    if (m_loadError.isEmpty())
        return;
    m_loadError.clear();
    emit changed();
}

void AppModel::setOptions(const JobOptions &value)
{
    m_options = value;
    emit changed();
}

void AppModel::refresh(std::function<void()> done)
{
    if (!done)
        done = [] {};
    // The reads go through the client current at this call, even if a login replaces m_api in the
    // meantime.
    const std::shared_ptr<API> api = m_api;
    m_queue->setServer(api->server());
    m_queue->setSession(api->session());
    // The account is read once per session; logout and expire reset m_me, so the next refresh
    // reads it again.
    if (m_me)
        return readLists(api, done);
    const QPointer<AppModel> self(this);
    api->me([self, api, done](const std::optional<Me> &me, const APIError &error) {
        if (!self)
            return;
        if (!me) {
            self->judge(error, kAccountRead);
            return done();
        }
        self->m_me = me;
        emit self->changed();
        self->readLists(api, done);
    });
}

void AppModel::readLists(const std::shared_ptr<API> &api, std::function<void()> done)
{
    const QPointer<AppModel> self(this);
    auto reads = std::make_shared<ListReads>();
    // Runs once both lists are in, or the categories have failed.
    const auto settle = [self, api, reads, done] {
        // Settling waits for the categories to succeed and for the settings to succeed or fail, in
        // either order. For example, settings arriving first return here, and the later categories
        // callback settles.
        if (!self || reads->failed || !reads->categoriesDone)
            return;
        if (!reads->config && !reads->configError)
            return;
        // Setting failed here makes any further settle call do nothing.
        reads->failed = true;  // nothing more to do for this refresh
        if (reads->configError) {
            self->judge(*reads->configError, kSettingsRead);
        } else {
            self->m_config = reads->config;
            self->finishRefresh(api);
        }
        done();
    };
    api->categories([self, reads, settle, done](const std::optional<QList<Category>> &list, const APIError &error) {
        if (!self || reads->failed)
            return;
        // The settings callback may still arrive, but settle ignores it once failed is set.
        if (!list) {
            // The settings read is abandoned.
            reads->failed = true;
            self->judge(error, kCategoriesRead);
            return done();
        }
        self->m_categories = *list;
        reads->categoriesDone = true;
        emit self->changed();
        settle();
    });
    // This callback does not check self; settle does.
    api->localConfig([reads, settle](const std::optional<LocalConfig> &config, const APIError &error) {
        if (config)
            reads->config = config;
        else
            reads->configError = error;
        settle();
    });
}

void AppModel::finishRefresh(const std::shared_ptr<API> &api)
{
    m_loadError.clear();
    const QList<Job *> jobs = m_queue->jobs();
    // The queue is pumped only when restored jobs are waiting.
    if (std::any_of(jobs.begin(), jobs.end(),
                    [](const Job *j) { return j->restored() && j->state().kind() == JobState::Waiting; }))
        m_queue->pump();
    m_remote->apply(api->server(), api->session());
    // A chosen category the server no longer lists falls back to 0, meaning none.
    if (m_options.categoryID != 0 && std::none_of(m_categories.begin(), m_categories.end(),
                                                  [&](const Category &c) { return c.id == m_options.categoryID; }))
        m_options.categoryID = 0;
    emit changed();
}

void AppModel::judge(const APIError &error, const QString &what)
{
    if (error.status == 401)
        return expire();
    // A 404 on these reads is shown as kTooOldText, not as the raw error.
    m_loadError = error.status == 404 ? kTooOldText : what + error.errorDescription();
    emit changed();
}

void AppModel::login(const QString &password, std::function<void(const std::optional<APIError> &)> done)
{
    // A fresh client means a failed login leaves m_api and its session untouched.
    auto client = std::make_shared<API>(m_server, QString());
    const QPointer<AppModel> self(this);
    client->login(m_username, password, [self, client, done](const std::optional<APIError> &error) {
        if (!self)
            return;
        if (error)
            return done(error);
        client->me([self, client, done](const std::optional<Me> &me, const APIError &error) {
            if (!self)
                return;
            if (!me)
                return done(error);
            // Without video.upload, the new session is ended on the server and a 403 with
            // kNoUploadText is returned; the model keeps its old state.
            if (!me->can(QStringLiteral("video.upload"))) {
                sendLogout(*client);
                return done(APIError{403, kNoUploadText});
            }
            // m_api and m_me are set before refresh, so refresh uses the new client and skips
            // /api/me.
            self->m_api = client;
            QSettings settings;
            settings.setValue(SettingsKeys::kServer, client->server());
            settings.setValue(SettingsKeys::kUsername, self->m_username);
            self->m_server = client->server();
            self->m_tokens->save(client->session());
            self->m_me = me;
            self->m_loggedIn = true;
            emit self->changed();
            // done reports success once the lists are read, whether or not those reads worked; the
            // failures show in m_loadError.
            self->refresh([done] { done(std::nullopt); });
        });
    });
}

void AppModel::logout()
{
    // Logging out cancels the jobs rather than pausing them.
    m_queue->cancelAll();
    m_remote->stop();
    // The old client is captured by value, so the server still ends that session after m_api
    // changes or the token is removed.
    QTimer::singleShot(0, this, [client = m_api] { sendLogout(*client); });
    m_tokens->remove();
    m_loggedIn = false;
    m_me.reset();
    emit changed();
}

void AppModel::expire()
{
    // Only the first of several 401s does anything.
    if (!m_loggedIn)
        return;
    m_tokens->remove();
    m_remote->stop();
    m_loggedIn = false;
    m_me.reset();
    m_loadError = kExpiredText;
    emit changed();
}

std::optional<SaveProblem> AppModel::saveProblem() const
{
    // A queue problem is reported ahead of a remote one.
    if (auto problem = m_queue->saveProblem())
        return problem;
    return m_remote->saveProblem();
}
