/*
 * Holds the login session and what the server reports about the account, and drives the
 * asynchronous reads that fill them. The constructor loads the saved server and user from
 * QSettings and a token from the token store. A usable token schedules refresh(), which reads the
 * account once per session, then reads the categories and local settings side by side.
 * finishRefresh() applies a complete result to the queue and the remote agent. Every failure goes
 * through judge(), where a 401 becomes expire(). Callbacks hold a QPointer to the model, so a
 * reply that arrives after the model is destroyed does nothing.
 */
#include "uploader/core/appmodel.h"

#include "uploader/core/keychaintokenstore.h"
#include "uploader/core/queue.h"
#include "uploader/core/remote.h"

#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

const QString keyServer = QStringLiteral("server");
const QString keyUsername = QStringLiteral("username");

// The two lists of a refresh arrive in any order; the settings wait for the categories.
struct ListReads {
    bool categoriesDone = false;
    bool failed = false;
    std::optional<LocalConfig> config;
    std::optional<APIError> configError;
};

}  // namespace

AppModel::AppModel(std::unique_ptr<TokenStore> tokens, std::unique_ptr<SleepInhibitor> inhibitor, QObject *parent)
    : QObject(parent), tokens_(tokens ? std::move(tokens) : std::make_unique<KeychainTokenStore>())
{
    QSettings settings;
    server_ = settings.value(keyServer).toString();
    username_ = settings.value(keyUsername).toString();
    // The queue and the remote agent are QObject children of the model and are deleted with it.
    queue_ = new Queue(std::move(inhibitor), this);
    remote_ = new Remote(this);
    // A client with no server and no session stays in place until a saved token or a login
    // replaces it, so api_ is never null.
    api_ = std::make_shared<API>(QString(), QString());
    // The clean-up of stale work runs on a pool thread at low priority, so start-up does not wait
    // for it.
    QThreadPool::globalInstance()->start([] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        Queue::cleanStaleWork();
    });
    const QPointer<AppModel> self(this);
    queue_->setOnSessionExpired([self] {
        if (self)
            self->expire();
    });
    remote_->setOnSessionExpired([self] {
        if (self)
            self->expire();
    });

    // A token with control characters would inject headers; it counts as none.
    const QString token = tokens_->read();
    if (API::isUsableToken(token) && !server_.isEmpty()) {
        api_ = std::make_shared<API>(server_, token);
        loggedIn_ = true;
        // The zero delay runs refresh only once the event loop turns, after the constructor has
        // returned and its changed() can be connected to.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

AppModel::~AppModel() = default;

void AppModel::setServer(const QString &value)
{
    server_ = value;
    emit changed();
}

void AppModel::setUsername(const QString &value)
{
    username_ = value;
    emit changed();
}

void AppModel::clearLoadError()
{
    if (loadError_.isEmpty())
        return;
    loadError_.clear();
    emit changed();
}

void AppModel::setOptions(const JobOptions &value)
{
    options_ = value;
    emit changed();
}

void AppModel::refresh(std::function<void()> done)
{
    // A no-op stands in for a missing callback, so every path can call done without a check.
    if (!done)
        done = [] {};
    // The refresh keeps the client it started with, even if a login or logout replaces api_ while
    // replies are still pending.
    const std::shared_ptr<API> api = api_;
    queue_->setServer(api->server());
    queue_->setSession(api->session());
    // When the account is already known, as it is right after login(), the refresh goes straight
    // to the lists.
    if (me_)
        return readLists(api, done);
    const QPointer<AppModel> self(this);
    api->me([self, api, done](const std::optional<Me> &me, const APIError &error) {
        if (!self)
            return;
        if (!me) {
            // After the failure is recorded, done still runs: refresh reports no failure to its
            // caller.
            self->judge(error);
            return done();
        }
        self->me_ = me;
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
        if (!self || reads->failed || !reads->categoriesDone)
            return;
        // The categories are in but the settings have not answered yet. The settings callback
        // calls settle again when they do.
        if (!reads->config && !reads->configError)
            return;
        reads->failed = true;  // nothing more to do for this refresh
        if (reads->configError) {
            self->judge(*reads->configError);
        } else {
            self->config_ = reads->config;
            self->finishRefresh(api);
        }
        done();
    };
    api->categories([self, reads, settle, done](const std::optional<QList<Category>> &list, const APIError &error) {
        if (!self || reads->failed)
            return;
        if (!list) {
            // The settings read is abandoned.
            reads->failed = true;
            self->judge(error);
            return done();
        }
        self->categories_ = *list;
        reads->categoriesDone = true;
        emit self->changed();
        settle();
    });
    // This callback does not capture self; settle checks it. After a categories failure, settle
    // returns at once and the settings answer is dropped.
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
    loadError_.clear();
    const QList<Job *> jobs = queue_->jobs();
    // Jobs restored from an earlier run that are still waiting start only now, once the session
    // has been confirmed.
    if (std::any_of(jobs.begin(), jobs.end(),
                    [](const Job *j) { return j->restored() && j->state().kind() == JobState::Waiting; }))
        queue_->pump();
    remote_->apply(api->server(), api->session());
    // A chosen category the server no longer lists is reset. For example, categoryID 7 with
    // categories {3, 5} becomes 0. A categoryID of 0 is left as it is.
    if (options_.categoryID != 0 && std::none_of(categories_.begin(), categories_.end(),
                                                 [&](const Category &c) { return c.id == options_.categoryID; }))
        options_.categoryID = 0;
    emit changed();
}

void AppModel::judge(const APIError &error)
{
    if (error.status == 401)
        return expire();
    // Any other status shows the error's own description.
    loadError_ = error.status == 404 ? tooOldText : error.errorDescription();
    emit changed();
}

void AppModel::login(const QString &password, std::function<void(const std::optional<APIError> &)> done)
{
    // A fresh client is used, so a failed login leaves api_ and the current session as they were.
    auto client = std::make_shared<API>(server_, QString());
    const QPointer<AppModel> self(this);
    client->login(username_, password, [self, client, done](const std::optional<APIError> &error) {
        if (!self)
            return;
        if (error)
            return done(error);
        client->me([self, client, done](const std::optional<Me> &me, const APIError &error) {
            if (!self)
                return;
            if (!me)
                return done(error);
            // For an account without video.upload, the new session is logged out on the server
            // with its reply ignored. The login then fails with 403 and noUploadText.
            if (!me->can(QStringLiteral("video.upload"))) {
                client->request(QStringLiteral("POST"), QStringLiteral("/api/logout"), std::nullopt, [](auto &&...) {});
                return done(APIError{403, noUploadText});
            }
            // Only after the permission check passes does the client become api_ and its server,
            // username and session get saved.
            self->api_ = client;
            QSettings settings;
            settings.setValue(keyServer, client->server());
            settings.setValue(keyUsername, self->username_);
            self->server_ = client->server();
            self->tokens_->save(client->session());
            self->me_ = me;
            self->loggedIn_ = true;
            emit self->changed();
            // Because me_ is already set, this refresh reads only the lists. done(nullopt) follows
            // whether or not those reads succeed.
            self->refresh([done] { done(std::nullopt); });
        });
    });
}

void AppModel::logout()
{
    queue_->cancelAll();
    remote_->stop();
    // The logout request is sent once the event loop runs. The captured copy keeps the old client
    // alive until it is sent, and its reply is ignored.
    QTimer::singleShot(0, this, [client = api_] {
        client->request(QStringLiteral("POST"), QStringLiteral("/api/logout"), std::nullopt, [](auto &&...) {});
    });
    tokens_->remove();
    loggedIn_ = false;
    me_.reset();
    emit changed();
}

void AppModel::expire()
{
    // Repeated 401s from the queue, the remote agent and refresh expire the session once and set
    // loadError_ once.
    if (!loggedIn_)
        return;
    tokens_->remove();
    // Unlike logout(), this leaves the queue's jobs alone and sends no logout request.
    remote_->stop();
    loggedIn_ = false;
    me_.reset();
    loadError_ = expiredText;
    emit changed();
}
