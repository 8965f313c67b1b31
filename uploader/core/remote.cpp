#include "uploader/core/remote.h"

#include "uploader/core/apppaths.h"
#include "uploader/core/computername.h"
#include "uploader/core/encodercommand.h"
#include "uploader/core/encoderrun.h"
#include "uploader/core/queue.h"
#include "uploader/core/remotehistory.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTimer>
#include <QUuid>

namespace {

const QString keyEnabled = QStringLiteral("remote.enabled");
const QString keyFolder = QStringLiteral("remote.folder");
const QString keyName = QStringLiteral("remote.name");
const QString keyId = QStringLiteral("remote.id");

constexpr int disabledExit = 3;
constexpr int expiredExit = 4;

QString textOr(const QJsonObject &event, const char *key, const QString &fallback)
{
    const QJsonValue value = event.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

}  // namespace

Remote::Remote(QObject *parent) : QObject(parent)
{
    QSettings settings;
    enabled_ = settings.value(keyEnabled, false).toBool();
    folder_ = settings.value(keyFolder).toString();
    if (settings.contains(keyName)) {
        name_ = settings.value(keyName).toString();
    } else {
        name_ = ComputerName::get();
        if (name_.isEmpty())
            name_ = QStringLiteral("我的电脑");
    }
    tasks_ = RemoteHistory::load();
}

Remote::~Remote() = default;

bool Remote::isRunning() const { return process_ && process_->isRunning(); }

void Remote::setEnabled(bool value)
{
    enabled_ = value;
    QSettings().setValue(keyEnabled, value);
    emit changed();
    restart();
}

void Remote::setFolder(const QString &value)
{
    folder_ = value;
    QSettings().setValue(keyFolder, value);
    emit changed();
    restart();
}

void Remote::setName(const QString &value)
{
    name_ = value;
    QSettings().setValue(keyName, value);
    emit changed();
}

void Remote::setStatus(const QString &value)
{
    status_ = value;
    emit changed();
}

void Remote::apply(const QString &server, const QString &session)
{
    if (server == server_ && session == session_ && isRunning())
        return;
    server_ = server;
    session_ = session;
    restart();
}

QString Remote::computerId() const
{
    QSettings settings;
    const QString stored = settings.value(keyId).toString();
    if (stored.size() >= 8)
        return stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
    settings.setValue(keyId, id);
    return id;
}

void Remote::restart()
{
    stop();
    if (!enabled_ || session_.isEmpty() || server_.isEmpty())
        return setStatus({});
    if (folder_.isEmpty())
        return setStatus(QStringLiteral("请先选择监控文件夹"));
    if (!QFileInfo::exists(folder_))
        return setStatus(QStringLiteral("监控文件夹不存在，请重新选择"));
    const QString program = Queue::helperURL();
    if (!EncoderCommand::isExecutable(program))
        return setStatus(QStringLiteral("找不到转码程序，请重新安装"));

    stopping_ = false;
    const QStringList args{QStringLiteral("watch"),
                           QStringLiteral("-server"),
                           server_,
                           QStringLiteral("-id"),
                           computerId(),
                           QStringLiteral("-name"),
                           name_,
                           QStringLiteral("-folder"),
                           folder_,
                           QStringLiteral("-work"),
                           AppPaths::workFolder()};
    auto *run = new EncoderRun(program, args, EncoderCommand::environment(session_), this);
    // Lines of a stopped child still count until its end has been handled.
    connect(run, &EncoderRun::lines, this, [this](const QList<QByteArray> &lines) {
        for (const QByteArray &line : lines)
            handle(line);
    });
    connect(run, &EncoderRun::ended, this,
            [this, run](const EncoderRun::Exit &exit) { ended(run, exit.bySignal, exit.code); });
    QString error;
    if (!run->start(&error)) {
        delete run;
        return launchFailed(error);
    }
    process_ = run;
    setStatus(QStringLiteral("正在连接服务器…"));
    QTimer::singleShot(healthySeconds * secondMs_, this, [this, weak = QPointer<EncoderRun>(run)] {
        if (weak && weak == process_ && weak->isRunning())
            retryDelay_ = firstRetry;
    });
}

void Remote::launchFailed(const QString &why)
{
    process_ = nullptr;
    setStatus(QStringLiteral("启动失败：") + why + QStringLiteral("，%1 秒后重试").arg(firstRetry));
    retryAfter(firstRetry);
}

void Remote::retryAfter(int seconds)
{
    QTimer::singleShot(seconds * secondMs_, this, [this] {
        if (!stopping_ && !process_ && enabled_)
            restart();
    });
}

void Remote::ended(EncoderRun *run, bool bySignal, int code)
{
    disconnect(run, nullptr, this, nullptr);
    run->deleteLater();
    if (run != process_ || stopping_)
        return;
    process_ = nullptr;
    // A death by signal can carry the number 3 or 4; only a normal exit speaks for the child.
    if (!bySignal && code == disabledExit)
        return setStatus(QStringLiteral("这台电脑已被管理员禁用"));
    if (!bySignal && code == expiredExit) {
        setStatus(QStringLiteral("登录已过期，请重新登录"));
        if (onSessionExpired_)
            onSessionExpired_();
        return;
    }
    const int wait = retryDelay_;
    retryDelay_ = std::min(2 * wait, longestRetry);
    setStatus(QStringLiteral("后台连接中断，%1 秒后自动重连…").arg(wait));
    retryAfter(wait);
}

void Remote::stop()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (RemoteTask &task : tasks_) {
        if (!task.isFinished()) {
            task.state = QStringLiteral("paused");
            task.msg = QStringLiteral("电脑端已停止，已转好的部分保留");
            task.finishedAt = now;
        }
    }
    emit changed();
    saveTasks();
    stopping_ = true;
    if (process_ && process_->isRunning())
        process_->terminate();
    process_ = nullptr;
}

void Remote::handle(const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject event = doc.object();
    const QJsonValue kind = event.value(QStringLiteral("event"));
    if (!doc.isObject() || !kind.isString())
        return;
    const QString name = kind.toString();
    if (name == QLatin1String("rtask")) {
        applyTask(event);
    } else if (name == QLatin1String("watching")) {
        setStatus(QStringLiteral("正在连接服务器…"));
    } else if (name == QLatin1String("beat")) {
        if (const QJsonValue ok = event.value(QStringLiteral("ok")); ok.isBool() && ok.toBool()) {
            lastBeat_ = QDateTime::currentDateTimeUtc();
            setStatus(QStringLiteral("已连接，后台能看到这台电脑"));
        } else {
            setStatus(textOr(event, "msg", QStringLiteral("和服务器的连接有问题，会自动重试")));
        }
    } else if (name == QLatin1String("disabled")) {
        setStatus(textOr(event, "msg", QStringLiteral("这台电脑已被管理员禁用")));
    } else if (name == QLatin1String("expired")) {
        setStatus(textOr(event, "msg", QStringLiteral("登录已过期，请重新登录")));
    } else if (name == QLatin1String("log")) {
        const QJsonValue msg = event.value(QStringLiteral("msg"));
        if (msg.isString() && msg.toString().startsWith(QStringLiteral("心跳失败")))
            setStatus(QStringLiteral("连不上服务器，会自动重试"));
    }
}

void Remote::applyTask(const QJsonObject &event)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonValue id = event.value(QStringLiteral("id"));
    if (!id.isString())
        return;
    const auto at =
        std::find_if(tasks_.begin(), tasks_.end(), [&](const RemoteTask &t) { return t.id == id.toString(); });
    RemoteTask task = at != tasks_.end() ? *at : *RemoteTask::fresh(event, now);
    task.merge(event, now);
    if (at != tasks_.end())
        *at = task;
    else
        tasks_.append(task);
    emit changed();
    if (task.isFinished())
        saveTasks();
}

void Remote::saveTasks() { RemoteHistory::save(RemoteHistory::finishedNewestFirst(tasks_)); }

void Remote::clearTaskHistory()
{
    tasks_.removeIf([](const RemoteTask &t) { return t.isFinished(); });
    emit changed();
    saveTasks();
}

void Remote::removeTask(const QString &id)
{
    tasks_.removeIf([&](const RemoteTask &t) { return t.id == id; });
    emit changed();
    saveTasks();
}
