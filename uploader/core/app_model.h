#pragma once

#include "uploader/core/api.h"
#include "uploader/core/desktop/token_store.h"
#include "uploader/core/queue.h"
#include "uploader/core/records/job_options.h"
#include "uploader/core/remote.h"
#include "uploader/core/text/contract_text.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The uploader's shared state: the login session, the server's account, categories and
// settings, the options for new jobs, and the queue, remote agent and server client it owns.
class AppModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString kExpiredText = ContractText::text(tavo::contract::kLoginExpired);
    static inline const QString kTooOldText = QStringLiteral("服务器版本太旧，不支持本地转码上传，请先升级主服务器");
    static inline const QString kNoUploadText = QStringLiteral("这个账号没有“上传视频”权限，请联系管理员");

    // Start-up: settings, queue, remote agent, work-folder clean-up, then the saved session,
    // whose refresh runs once control is back in the event loop.
    explicit AppModel(std::unique_ptr<TokenStore> tokens = {}, std::unique_ptr<SleepInhibitor> inhibitor = {},
                      QObject *parent = nullptr);
    ~AppModel() override;

    QString server() const { return m_server; }
    void setServer(const QString &value);
    QString username() const { return m_username; }
    void setUsername(const QString &value);
    bool loggedIn() const { return m_loggedIn; }
    const std::optional<Me> &me() const { return m_me; }
    const QList<Category> &categories() const { return m_categories; }
    const std::optional<LocalConfig> &config() const { return m_config; }
    QString loadError() const { return m_loadError; }
    // The login screen empties the last start-up failure when a login starts.
    void clearLoadError();
    const JobOptions &options() const { return m_options; }
    void setOptions(const JobOptions &value);
    Queue *queue() const { return m_queue; }
    Remote *remote() const { return m_remote; }
    std::shared_ptr<API> api() const { return m_api; }
    // Why the queue's or the remote agent's files cannot be saved; nothing while they can.
    std::optional<SaveProblem> saveProblem() const;

    // Never fails to its caller; `done` runs when it has finished either way.
    void refresh(std::function<void()> done = {});
    // Nothing on success, after the refresh that follows it.
    void login(const QString &password, std::function<void(const std::optional<APIError> &)> done);
    void logout();
    void expire();

signals:
    void changed();
    // The files could not be saved, or can again, or what they lack changed meanwhile.
    void savesChanged();

private:
    void readLists(const std::shared_ptr<API> &api, std::function<void()> done);
    void finishRefresh(const std::shared_ptr<API> &api);
    // what: the read that failed, named in the text of a failure that is not about the session or version.
    void judge(const APIError &error, const QString &what);

    QString m_server;
    QString m_username;
    bool m_loggedIn = false;
    std::optional<Me> m_me;
    QList<Category> m_categories;
    std::optional<LocalConfig> m_config;
    QString m_loadError;
    JobOptions m_options;
    std::unique_ptr<TokenStore> m_tokens;
    Queue *m_queue;
    Remote *m_remote;
    std::shared_ptr<API> m_api;
};
