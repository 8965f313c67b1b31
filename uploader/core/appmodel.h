#pragma once

#include "uploader/core/api.h"
#include "uploader/core/joboptions.h"
#include "uploader/core/queue.h"
#include "uploader/core/remote.h"
#include "uploader/core/tokenstore.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The uploader's shared state: the login session, the server's account, categories and
// settings, the options for new jobs, and the queue, remote agent and server client it owns.
class AppModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(Queue *queue READ queue CONSTANT)
    Q_PROPERTY(Remote *remote READ remote CONSTANT)

public:
    static inline const QString expiredText = QStringLiteral("登录已过期，请重新登录");
    static inline const QString tooOldText = QStringLiteral("服务器版本太旧，不支持本地转码上传，请先升级主服务器");
    static inline const QString noUploadText = QStringLiteral("这个账号没有“上传视频”权限，请联系管理员");

    // Start-up: settings, queue, remote agent, work-folder clean-up, then the saved session,
    // whose refresh runs once control is back in the event loop.
    explicit AppModel(std::unique_ptr<TokenStore> tokens = {}, std::unique_ptr<SleepInhibitor> inhibitor = {},
                      QObject *parent = nullptr);
    ~AppModel() override;

    QString server() const { return server_; }
    void setServer(const QString &value);
    QString username() const { return username_; }
    void setUsername(const QString &value);
    bool loggedIn() const { return loggedIn_; }
    const std::optional<Me> &me() const { return me_; }
    const QList<Category> &categories() const { return categories_; }
    const std::optional<LocalConfig> &config() const { return config_; }
    QString loadError() const { return loadError_; }
    // The login screen empties the last start-up failure when a login starts.
    void clearLoadError();
    const JobOptions &options() const { return options_; }
    void setOptions(const JobOptions &value);
    Queue *queue() const { return queue_; }
    Remote *remote() const { return remote_; }
    std::shared_ptr<API> api() const { return api_; }

    // Never fails to its caller; `done` runs when it has finished either way.
    void refresh(std::function<void()> done = {});
    // Nothing on success, after the refresh that follows it.
    void login(const QString &password, std::function<void(const std::optional<APIError> &)> done);
    void logout();
    void expire();

signals:
    void changed();

private:
    void readLists(const std::shared_ptr<API> &api, std::function<void()> done);
    void finishRefresh(const std::shared_ptr<API> &api);
    void judge(const APIError &error);

    QString server_;
    QString username_;
    bool loggedIn_ = false;
    std::optional<Me> me_;
    QList<Category> categories_;
    std::optional<LocalConfig> config_;
    QString loadError_;
    JobOptions options_;
    std::unique_ptr<TokenStore> tokens_;
    Queue *queue_;
    Remote *remote_;
    std::shared_ptr<API> api_;
};
