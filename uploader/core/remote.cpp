/*
 * Runs the remote mode: a watch child of the encoder helper is started when the mode is on, the
 * folder exists, a login is known and the helper is executable, and its event lines become a
 * status text and a task list. restart() always stops the previous child first, and ended()
 * schedules reconnects with a doubling pause that a healthy run resets. Finished tasks are saved
 * through a FileWriter on another thread; its callbacks are queued back onto this object's thread,
 * where m_saved and m_saveProblem give the count of finished tasks the file lacks. m_stopping and
 * the current m_process let late signals from an old child be ignored.
 */
#include "uploader/core/remote.h"

#include "uploader/core/desktop/computer_name.h"
#include "uploader/core/encoder_command.h"
#include "uploader/core/encoder_run.h"
#include "uploader/core/queue.h"
#include "uploader/core/records/event_fields.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/settings_keys.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/iso_date.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QUuid>

namespace {

namespace contract = tavo::contract;
namespace events = tavo::contract::event;
namespace keys = tavo::contract::key;

using ContractText::is;

// Used for status texts of events whose message may be absent.
QString textOr(const QJsonObject &event, std::string_view key, const QString &fallback)
{
    return EventFields::text(event, key).value_or(fallback);
}

// What the history file holds of tasks.
QList<RemoteTask> kept(const QList<RemoteTask> &tasks)
{
    // Only finished tasks, newest first, capped at RemoteHistory::kLimit; mid(0, n) leaves a
    // shorter list whole.
    return RemoteHistory::finishedNewestFirst(tasks).mid(0, RemoteHistory::kLimit);
}

}  // namespace

Remote::Remote(QObject *parent) : QObject(parent)
{
    // Told on the writer's thread, which this object outlives (the writer is its last member).
    m_files.setOnProblem([this](const std::optional<SaveProblem> &problem) {
        // With this object as context, invokeMethod queues the lambda onto this object's thread
        // when called from the writer's thread, so m_saveProblem is only touched there.
        QMetaObject::invokeMethod(this, [this, problem] {
            m_saveProblem = problem;
            emit savesChanged();
        });
    });
    QSettings settings;
    m_enabled = settings.value(SettingsKeys::kRemoteEnabled, false).toBool();
    m_folder = settings.value(SettingsKeys::kRemoteFolder).toString();
    // A stored name is kept even if empty; only when none was ever stored does the computer's name
    // apply, or the fixed fallback when that is empty too.
    if (settings.contains(SettingsKeys::kRemoteName)) {
        m_name = settings.value(SettingsKeys::kRemoteName).toString();
    } else {
        m_name = ComputerName::get();
        if (m_name.isEmpty())
            m_name = QStringLiteral("我的电脑");
    }
    // Everything loaded came from the history file, so its ids count as already saved.
    m_tasks = RemoteHistory::load();
    for (const RemoteTask &task : std::as_const(m_tasks))
        m_saved.insert(task.id);
}

Remote::~Remote() = default;

// The QPointer clears once the child object is deleted, so a deleted child reads as not running.
bool Remote::isRunning() const { return m_process && m_process->isRunning(); }

void Remote::setEnabled(bool value)
{
    m_enabled = value;
    QSettings().setValue(SettingsKeys::kRemoteEnabled, value);
    emit changed();
    restart();
}

void Remote::setFolder(const QString &value)
{
    m_folder = value;
    QSettings().setValue(SettingsKeys::kRemoteFolder, value);
    emit changed();
    restart();
}

// Unlike the switch and folder, a new name does not restart; a running child keeps the name it was
// started with until the next restart.
void Remote::setName(const QString &value)
{
    m_name = value;
    QSettings().setValue(SettingsKeys::kRemoteName, value);
    emit changed();
}

void Remote::setStatus(const QString &value)
{
    m_status = value;
    emit changed();
}

void Remote::apply(const QString &server, const QString &session)
{
    // Only a repeat of the same login with a live child is skipped; a new server or session, or a
    // dead child, restarts.
    if (server == m_server && session == m_session && isRunning())
        return;
    m_server = server;
    m_session = session;
    restart();
}

QString Remote::computerId() const
{
    QSettings settings;
    const QString stored = settings.value(SettingsKeys::kRemoteId).toString();
    // An id shorter than 8 characters, including none stored, is replaced: a fresh UUID without
    // braces and dashes gives 32 lowercase hex digits, which is stored and reused afterwards.
    if (stored.size() >= 8)
        return stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
    settings.setValue(SettingsKeys::kRemoteId, id);
    return id;
}

void Remote::restart()
{
    // stop() pauses open tasks and sets m_stopping; the early returns below leave it set, so
    // retries scheduled earlier find it true and do nothing.
    stop();
    if (!m_enabled || m_session.isEmpty() || m_server.isEmpty())
        return setStatus({});
    if (m_folder.isEmpty())
        return setStatus(QStringLiteral("请先选择监控文件夹"));
    if (!QFileInfo::exists(m_folder))
        return setStatus(QStringLiteral("监控文件夹不存在，请重新选择"));
    const QString program = Queue::helperURL();
    if (!EncoderCommand::isExecutable(program))
        return setStatus(EncoderCommand::kMissingText);

    // Cleared only once every check passed, so the retry after a launch failure can still fire.
    m_stopping = false;
    const QStringList args = EncoderCommand::watchArguments(m_server, computerId(), m_name, m_folder);
    // Both signals are connected before start(), so they are in place when the child begins; the
    // run is parented to this object.
    auto *run = new EncoderRun(program, args, EncoderCommand::environment(m_session), this);
    // Lines of a stopped child still count until its end has been handled.
    connect(run, &EncoderRun::lines, this, [this](const QList<QByteArray> &lines) {
        for (const QByteArray &line : lines)
            handle(line);
    });
    connect(run, &EncoderRun::ended, this,
            [this, run](const EncoderRun::Exit &exit) { ended(run, exit.bySignal, exit.code); });
    QString error;
    // A run that fails to start is deleted at once and never becomes m_process.
    if (!run->start(&error)) {
        delete run;
        return launchFailed(error);
    }
    m_process = run;
    setStatus(QStringLiteral("正在连接服务器…"));
    // Without setHealthyMs the check waits kHealthySeconds of m_secondMs each: 60 × 1000 = 60000
    // ms by default.
    const int healthyMs = m_healthyMs.value_or(kHealthySeconds * m_secondMs);
    // The weak pointer covers a run deleted meanwhile. Only if the same child is still current and
    // running after that time does the pause start over at kFirstRetry.
    QTimer::singleShot(healthyMs, this, [this, weak = QPointer<EncoderRun>(run)] {
        if (weak && weak == m_process && weak->isRunning())
            m_retryDelay = kFirstRetry;
    });
}

void Remote::launchFailed(const QString &why)
{
    m_process = nullptr;
    // Launch failures always wait kFirstRetry seconds and do not grow m_retryDelay.
    setStatus(QStringLiteral("启动失败：") + why + QStringLiteral("，%1 秒后重试").arg(kFirstRetry));
    retryAfter(kFirstRetry);
}

void Remote::retryAfter(int seconds)
{
    // When the timer fires, a stop, a child started meanwhile or a disabled mode leaves it doing
    // nothing.
    QTimer::singleShot(seconds * m_secondMs, this, [this] {
        if (!m_stopping && !m_process && m_enabled)
            restart();
    });
}

void Remote::ended(EncoderRun *run, bool bySignal, int code)
{
    // Disconnected first so no further lines or ends of this run reach this object; deleteLater is
    // used because this slot runs from the run's own signal.
    disconnect(run, nullptr, this, nullptr);
    run->deleteLater();
    // An end of an older child, or of one that stop() terminated, changes nothing else.
    if (run != m_process || m_stopping)
        return;
    m_process = nullptr;
    // A death by signal can carry the number 3 or 4; only a normal exit speaks for the child.
    if (!bySignal && code == contract::exit_code::kDisabled)
        return setStatus(ContractText::text(contract::kDeviceDisabled));
    if (!bySignal && code == contract::exit_code::kExpired) {
        setStatus(ContractText::text(contract::kLoginExpired));
        if (m_onSessionExpired)
            m_onSessionExpired();
        return;
    }
    // The current pause is used and the next one doubles up to kLongestRetry: 10, 20, 40, 80, then
    // 120 seconds for each further drop until a run stays healthy.
    const int wait = m_retryDelay;
    m_retryDelay = std::min(2 * wait, kLongestRetry);
    setStatus(QStringLiteral("后台连接中断，%1 秒后自动重连…").arg(wait));
    retryAfter(wait);
}

void Remote::stop()
{
    const QDateTime now = IsoDate::now();
    // Each open task is marked paused with a message and a finish time, so it counts as finished
    // and enters the saved history.
    for (RemoteTask &task : m_tasks) {
        if (!task.isFinished()) {
            task.state = ContractText::name(contract::task_state::kPaused);
            task.msg = ContractText::text(contract::kTaskPausedHere);
            task.finishedAt = now;
        }
    }
    emit changed();
    saveTasks();
    // Set before terminating, so this child's ended() is ignored and pending retries do nothing.
    m_stopping = true;
    if (m_process && m_process->isRunning())
        m_process->terminate();
    // Dropped even when the child had already ended.
    m_process = nullptr;
}

void Remote::handle(const QByteArray &line)
{
    // Lines that EventFields::parse rejects are skipped.
    const std::optional<QJsonObject> fields = EventFields::parse(line);
    if (!fields)
        return;
    const QJsonObject &event = *fields;
    const QString name = EventFields::name(event);
    if (is(name, events::kRemoteTask)) {
        applyTask(event);
    } else if (is(name, events::kWatching)) {
        setStatus(QStringLiteral("正在连接服务器…"));
    } else if (is(name, events::kBeat)) {
        // Only a boolean true counts as a good beat and records its time; false, a missing key or
        // a non-boolean value shows the event's message or a fallback.
        if (const QJsonValue ok = event.value(ContractText::name(keys::kOk)); ok.isBool() && ok.toBool()) {
            m_lastBeat = QDateTime::currentDateTimeUtc();
            setStatus(QStringLiteral("已连接，后台能看到这台电脑"));
        } else {
            setStatus(textOr(event, keys::kMsg, QStringLiteral("和服务器的连接有问题，会自动重试")));
        }
    } else if (is(name, events::kDisabled)) {
        setStatus(textOr(event, keys::kMsg, ContractText::text(contract::kDeviceDisabled)));
    } else if (is(name, events::kExpired)) {
        setStatus(textOr(event, keys::kMsg, ContractText::text(contract::kLoginExpired)));
    } else if (is(name, events::kLog)) {
        // Only log lines whose message begins with the beat-failed text change the status; other
        // log lines are ignored.
        if (EventFields::text(event, keys::kMsg)
                .value_or(QString())
                .startsWith(ContractText::text(contract::kBeatFailed)))
            setStatus(QStringLiteral("连不上服务器，会自动重试"));
    }
}

void Remote::applyTask(const QJsonObject &event)
{
    const QDateTime now = IsoDate::now();
    const QJsonValue id = event.value(ContractText::name(keys::kId));
    // Events whose id is not text are ignored.
    if (!id.isString())
        return;
    const auto at =
        std::find_if(m_tasks.begin(), m_tasks.end(), [&](const RemoteTask &t) { return t.id == id.toString(); });
    // An existing task is copied and updated; a new one is built from the event by fresh() and
    // then merged with that same event.
    RemoteTask task = at != m_tasks.end() ? *at : *RemoteTask::fresh(event, now);
    task.merge(event, now);
    // The updated copy replaces the stored task in place, keeping list order; new tasks go to the
    // end.
    if (at != m_tasks.end())
        *at = task;
    else
        m_tasks.append(task);
    emit changed();
    // Only a task that is finished after this event triggers a save, since the history keeps
    // finished tasks alone.
    if (task.isFinished())
        saveTasks();
}

void Remote::saveTasks()
{
    // The list and its ids are captured by value now, so later changes to m_tasks do not alter
    // this save.
    const QList<RemoteTask> finished = kept(m_tasks);
    QSet<QString> ids;
    for (const RemoteTask &task : finished)
        ids.insert(task.id);
    m_files.save(
        RemoteHistory::fileURL(), [finished] { return RemoteHistory::encode(finished); },
        [this, ids](bool written) {
            // A failed write keeps the old m_saved, so unsaved() still counts these tasks.
            if (!written)
                return;
            QMetaObject::invokeMethod(this, [this, ids] {
                m_saved = ids;
                // savesChanged is emitted only while a problem is recorded, so a shown count of
                // unsaved tasks updates as writes land.
                if (m_saveProblem)
                    emit savesChanged();
            });
        });
}

void Remote::flushSaves()
{
    // Waits for the writer; the updates its callbacks posted to this object are delivered just
    // below.
    m_files.flush();
    // What landed is known here once this returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

int Remote::unsaved() const
{
    // Zero while saving works; otherwise the kept finished tasks whose ids are not in the file,
    // e.g. 3 kept with 2 of them saved gives 1.
    if (!m_saveProblem)
        return 0;
    const QList<RemoteTask> finished = kept(m_tasks);
    return int(std::count_if(finished.begin(), finished.end(),
                             [this](const RemoteTask &t) { return !m_saved.contains(t.id); }));
}

void Remote::clearTaskHistory()
{
    // Only finished tasks go and open ones stay; with none left, the save writes an empty history.
    m_tasks.removeIf([](const RemoteTask &t) { return t.isFinished(); });
    emit changed();
    saveTasks();
}

void Remote::removeTask(const QString &id)
{
    // Removes the task whatever its state, open ones included, and rewrites the history.
    m_tasks.removeIf([&](const RemoteTask &t) { return t.id == id; });
    emit changed();
    saveTasks();
}
