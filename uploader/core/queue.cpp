#include "uploader/core/queue.h"

#include "qt/base/graphemes.h"
#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/desktop/dbus_sleep_inhibitor.h"
#include "uploader/core/encoder_command.h"
#include "uploader/core/finished_journal.h"
#include "uploader/core/history.h"
#include "uploader/core/job_events.h"
#include "uploader/core/pending.h"
#include "uploader/core/settings_keys.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/link_extractor.h"
#include "uploader/core/text/stage_labels.h"
#include "uploader/core/video_files.h"
#include "uploader/core/work_cleanup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

namespace exit_code = tavo::contract::exit_code;

// Characters of the encoder's last words a failed job shows as its reason.
constexpr int kReasonTail = 300;

// Starts with the duplicate prefix, so the job is not offered for a retry.
const QString kDuplicateExitText = ContractText::text(tavo::contract::kDuplicatePrefix) +
                                   QStringLiteral("，已自动停止（别的电脑正在处理同一部，或影片库里已经有了）");

// No finish time counts as the earliest time.
qint64 finishKey(const Job *job)
{
    return job->finishedAt().isValid() ? job->finishedAt().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QString signalText(int signal)
{
    const char *name = sigabbrev_np(signal);
    return QStringLiteral("转码程序异常退出（信号 ") +
           (name ? QStringLiteral("SIG") + QLatin1String(name) : QString::number(signal)) + QStringLiteral("）");
}

}  // namespace

Queue::Queue(std::unique_ptr<SleepInhibitor> inhibitor, QObject *parent)
    : QObject(parent), m_inhibitor(inhibitor ? std::move(inhibitor) : std::make_unique<DBusSleepInhibitor>()),
      m_files({FinishedJournal::fileURL()})
{
    m_files.setOnProblem([this](const std::optional<SaveProblem> &problem) {
        QMetaObject::invokeMethod(this, [this, problem] { setSaveProblem(problem); });
    });
    const int stored = QSettings().value(SettingsKeys::kConcurrency, 0).toInt();
    m_concurrency = std::clamp(stored, 1, 4);

    QSet<QUuid> ids;
    const QList<HistoryRecord> history = History::load();
    for (const HistoryRecord &record : history)
        ids.insert(record.id);
    // Finishes that a crash kept out of history.json; they are newer than anything in it. Records the history
    // already holds stay in the journal until the next history lands, so one removed meanwhile cannot come back.
    for (const HistoryRecord &record : FinishedJournal::load()) {
        if (!ids.contains(record.id)) {
            m_jobs.append(record.makeJob(this));
            ids.insert(record.id);
        }
        m_unlanded.append({0, record});
        m_journalOnDisk.insert(record.id);
    }
    for (const HistoryRecord &record : history)
        m_jobs.append(record.makeJob(this));
    for (const PendingRecord &record : Pending::load()) {
        m_pendingOnDisk.insert(record.id);
        const QUrl url(record.url);
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            continue;
        if (ids.contains(record.id))
            continue;
        auto *job = new Job(record.url, record.options, record.referer, record.id, this);
        if (!record.title.isEmpty())
            job->setTitle(record.title);
        job->setStartTitle(record.startTitle);
        job->setRestored(true);
        m_jobs.append(job);
        ids.insert(record.id);
    }
}

Queue::~Queue() = default;

QString Queue::helperURL() { return EncoderCommand::helperPath(); }

QStringList Queue::extractLinks(const QString &text) { return LinkExtractor::extract(text); }

JobOptions Queue::numbered(const JobOptions &options, int index)
{
    JobOptions result = options;
    if (!options.seriesTitle.isEmpty() && options.episode && *options.episode >= 1)
        result.episode = *options.episode + index;
    else
        result.episode.reset();
    return result;
}

void Queue::cleanStaleWork() { WorkCleanup::run(AppPaths::workFolder()); }

int Queue::running() const
{
    return int(std::count_if(m_jobs.begin(), m_jobs.end(),
                             [](const Job *job) { return job->state().kind() == JobState::Running; }));
}

void Queue::setConcurrency(int value)
{
    m_concurrency = value;
    QSettings().setValue(SettingsKeys::kConcurrency, value);
    emit changed();
    pump();
}

QList<Job *> Queue::finishedNewestFirst() const
{
    // Each job's time is read once: a history of thousands is sorted on every change.
    std::vector<std::pair<qint64, Job *>> keyed;
    keyed.reserve(m_jobs.size());
    for (Job *job : m_jobs) {
        if (job->state().isFinished())
            keyed.emplace_back(finishKey(job), job);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Job *> finished;
    finished.reserve(qsizetype(keyed.size()));
    for (const auto &[key, job] : keyed)
        finished.append(job);
    return finished;
}

QList<Job *> Queue::ordered() const
{
    QList<Job *> list;
    std::copy_if(m_jobs.begin(), m_jobs.end(), std::back_inserter(list),
                 [](const Job *job) { return job->state().isActive(); });
    return list + finishedNewestFirst();
}

QList<Job *> Queue::retryableJobs() const
{
    QList<Job *> list;
    std::copy_if(m_jobs.begin(), m_jobs.end(), std::back_inserter(list), [](const Job *job) {
        return job->state().kind() == JobState::Failed &&
               !job->state().reason().startsWith(ContractText::text(tavo::contract::kDuplicatePrefix));
    });
    return list;
}

void Queue::append(Job *job)
{
    job->setParent(this);
    m_jobs.append(job);
}

void Queue::dispose(Job *job)
{
    m_records.remove(job->id());
    // A job whose child still runs lives on until its end is handled.
    if (!job->process())
        job->deleteLater();
}

void Queue::removeWhere(const std::function<bool(const Job *)> &match)
{
    QList<Job *> kept;
    for (Job *job : std::as_const(m_jobs)) {
        if (match(job))
            dispose(job);
        else
            kept.append(job);
    }
    m_jobs = kept;
    emit changed();
}

void Queue::pump()
{
    if (m_shuttingDown)
        return;
    while (running() < m_concurrency) {
        const auto next = std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job *job) {
            return job->state().kind() == JobState::Waiting && !job->suspended();
        });
        if (next == m_jobs.end())
            break;
        start(*next);
    }
    const bool busy = running() > 0;
    if (busy && !m_activity) {
        m_inhibitor->begin(QStringLiteral("正在转码上传视频"));
        m_activity = true;
    } else if (!busy && m_activity) {
        m_inhibitor->end();
        m_activity = false;
    }
}

void Queue::finish(Job *job)
{
    if (!job->finishedAt().isValid())
        job->setFinishedAt(QDateTime::currentDateTimeUtc());
    JobEvents::dropTimeLeft(*job);
    remember(job);
    writeJournal();
    // Told once the journal has been tried: the finish is durable before anyone hears of it, and the window
    // does not wait on the disk for it.
    tell();
    saveHistory();
    savePending();
}

void Queue::remember(const Job *job)
{
    auto record = HistoryRecord::fromJob(*job);
    if (!record)
        return;
    m_records.insert(record->id, *record);
    m_unlanded.removeIf([&](const Unlanded &u) { return u.record.id == record->id; });
    m_unlanded.append({++m_finishes, std::move(*record)});
}

void Queue::writeJournal()
{
    QList<HistoryRecord> records;
    QSet<QUuid> ids;
    records.reserve(m_unlanded.size());
    for (const Unlanded &u : std::as_const(m_unlanded)) {
        records.append(u.record);
        ids.insert(u.record.id);
    }
    // Small, and the first file the writer writes: the history and the pending list wait for it.
    const quint64 upTo = m_finishes;
    m_files.save(
        FinishedJournal::fileURL(), [records] { return FinishedJournal::encode(records); },
        [this, ids, upTo](bool written) {
            landed([this, ids, upTo, written] {
                if (written)
                    m_journalOnDisk = ids;
                // A journal that failed is tried again on its own; the window is not kept waiting for it.
                m_journalTried = std::max(m_journalTried, upTo);
                if (m_unannounced)
                    tell();
            });
        });
}

void Queue::tell()
{
    // Observers read every job's state when told: not before each finish so far has been tried in the journal.
    // The person's own steps (adding, removing, retrying, cancelling) are told at once.
    m_unannounced = m_journalTried < m_finishes;
    if (!m_unannounced)
        emit changed();
}

void Queue::landed(const std::function<void()> &apply)
{
    // Told on the writer's thread, which the queue outlives (the writer is its last member).
    QMetaObject::invokeMethod(this, [this, apply] {
        apply();
        if (m_saveProblem)
            emit savesChanged();
    });
}

void Queue::setSaveProblem(const std::optional<SaveProblem> &problem)
{
    if (problem == m_saveProblem)
        return;
    m_saveProblem = problem;
    emit savesChanged();
}

Queue::Unsaved Queue::unsaved() const
{
    Unsaved unsaved;
    for (const Unlanded &u : m_unlanded) {
        if (!m_journalOnDisk.contains(u.record.id))
            ++unsaved.finished;
    }
    for (const Job *job : m_jobs) {
        if (job->state().isActive() && !m_pendingOnDisk.contains(job->id()))
            ++unsaved.active;
    }
    return unsaved;
}

void Queue::historyLanded(quint64 upTo)
{
    if (m_unlanded.removeIf([&](const Unlanded &u) { return u.number <= upTo; }) > 0)
        writeJournal();
}

void Queue::saveHistory()
{
    QList<HistoryRecord> records;
    const QList<Job *> finished = finishedNewestFirst();
    records.reserve(finished.size());
    // Each job's record is made once, at its finish or at the first save after the start (it reads the source
    // file's size): a long history is saved at every finish.
    for (const Job *job : finished) {
        if (const auto known = m_records.constFind(job->id()); known != m_records.constEnd()) {
            records.append(*known);
        } else if (auto record = HistoryRecord::fromJob(*job)) {
            m_records.insert(job->id(), *record);
            records.append(std::move(*record));
        }
    }
    // A job removed or retried meanwhile must not come back from the journal (which holds a few records).
    const auto gone = [&](const Unlanded &u) {
        return std::none_of(finished.begin(), finished.end(), [&](const Job *job) { return job->id() == u.record.id; });
    };
    if (m_unlanded.removeIf(gone) > 0)
        writeJournal();
    const quint64 upTo = m_finishes;
    m_files.save(
        History::fileURL(), [records] { return History::encode(records); },
        [this, upTo](bool written) {
            if (written)
                landed([this, upTo] { historyLanded(upTo); });
        });
}

void Queue::savePending()
{
    QList<PendingRecord> records;
    QSet<QUuid> ids;
    for (const Job *job : std::as_const(m_jobs)) {
        if (job->state().isActive()) {
            records.append({job->id(), job->url(), job->title(), job->options(), job->referer(), job->startTitle()});
            ids.insert(job->id());
        }
    }
    m_files.save(
        Pending::fileURL(), [records] { return Pending::encode(records); },
        [this, ids](bool written) {
            if (written)
                landed([this, ids] { m_pendingOnDisk = ids; });
        });
}

void Queue::flushSaves()
{
    m_files.flush();
    // What landed is known here once this returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Queue::start(Job *job)
{
    const QString program = helperURL();
    if (!EncoderCommand::isExecutable(program)) {
        job->setState(JobState::failed(EncoderCommand::kMissingText));
        finish(job);
        return;
    }
    auto *run =
        new EncoderRun(program, EncoderCommand::arguments(*job, m_server), EncoderCommand::environment(m_session), job);
    const QPointer<Job> weak(job);
    connect(run, &EncoderRun::lines, this, [this, weak](const QList<QByteArray> &lines) {
        for (const QByteArray &line : lines) {
            if (!weak)
                return;
            handle(weak, line);
        }
    });
    connect(run, &EncoderRun::ended, this, [this, weak, run](const EncoderRun::Exit &exit) {
        disconnect(run, &EncoderRun::lines, this, nullptr);
        run->deleteLater();
        if (weak)
            ended(weak, run, exit);
    });

    job->setState(JobState::running());
    job->setStage(StageLabels::kPrepare);
    job->setProgress(0);
    job->setDetail(QString());
    job->setStartedAt(QDateTime::currentDateTimeUtc());
    job->setProcess(run);
    // Observers read the queue when told, so they are told once the job counts as running.
    tell();

    QString error;
    if (!run->start(&error)) {
        job->setState(JobState::failed(QStringLiteral("启动转码程序失败：") + error));
        job->setProcess(nullptr);
        run->deleteLater();
        finish(job);
    }
}

void Queue::handle(Job *job, const QByteArray &line)
{
    const JobEvents::Outcome outcome = JobEvents::apply(*job, line);
    if (outcome == JobEvents::Outcome::None)
        return;
    finish(job);
    if (outcome == JobEvents::Outcome::SessionExpired && m_onSessionExpired)
        m_onSessionExpired();
}

void Queue::ended(Job *job, EncoderRun *run, const EncoderRun::Exit &exit)
{
    // Lines reach this thread before the end is reported, so no wait is needed here.
    job->setProcess(nullptr);
    const bool listed = m_jobs.contains(job);
    // A job its own line finished was shown and saved then: with a long history, doing it again costs the window.
    const bool finishedByLine = job->state().isFinished();
    // A job its own done line finished is done, whatever the quit asked of its child.
    if (job->suspended() && !finishedByLine) {
        job->setState(JobState::waiting());
        tell();
        if (!listed)
            job->deleteLater();
        return;
    }
    if (job->state().kind() == JobState::Running) {
        const QString errorText = exit.errorText.trimmed();
        if (!exit.bySignal && exit.code == exit_code::kDuplicate)
            job->setState(JobState::failed(kDuplicateExitText));
        else if (!exit.bySignal && exit.code != exit_code::kStopped)
            job->setState(JobState::failed(!errorText.isEmpty()
                                               ? Graphemes::tail(errorText, kReasonTail)
                                               : QStringLiteral("转码程序异常退出（") + QString::number(exit.code) +
                                                     QStringLiteral("）")));
        else if (exit.bySignal && !run->interruptRequested())
            // A crash must not pass for the user's cancel.
            job->setState(JobState::failed(!errorText.isEmpty() ? Graphemes::tail(errorText, kReasonTail)
                                                                : signalText(exit.code)));
        else
            job->setState(JobState::cancelled());
    }
    if (job->state().isFinished() && !finishedByLine)
        finish(job);
    if (!listed)
        job->deleteLater();
    pump();
}

void Queue::add(const QList<QUrl> &urls, const JobOptions &options)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    QSet<QString> active;
    for (const Job *job : std::as_const(m_jobs)) {
        if (job->state().isActive())
            active.insert(job->url());
    }
    int index = 0;
    for (const QString &path : VideoFiles::collect(paths)) {
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        if (active.contains(url))
            continue;
        append(new Job(url, numbered(options, index), QString(), QUuid::createUuid()));
        ++index;
    }
    emit changed();
    savePending();
    pump();
}

int Queue::add(const QString &links, const QString &referer, const JobOptions &options)
{
    int count = 0;
    for (const QString &link : extractLinks(links)) {
        const auto url = LinkExtractor::jobUrl(link);
        if (!url)
            continue;
        const bool queued = std::any_of(m_jobs.begin(), m_jobs.end(),
                                        [&](const Job *job) { return job->state().isActive() && job->url() == *url; });
        if (queued)
            continue;
        append(new Job(*url, numbered(options, count), referer, QUuid::createUuid()));
        ++count;
    }
    emit changed();
    savePending();
    pump();
    return count;
}

void Queue::cancel(Job *job)
{
    if (job->process() && job->process()->isRunning()) {
        job->setStage(QStringLiteral("正在取消"));
        job->process()->interrupt();
        return;
    }
    if (job->state().kind() == JobState::Waiting) {
        job->setState(JobState::cancelled());
        finish(job);
        emit changed();
    }
}

void Queue::retry(Job *job)
{
    if (job->state().kind() == JobState::Running)
        return;
    auto *copy = new Job(job->url(), job->options(), job->referer(), QUuid::createUuid(), this);
    copy->setTitle(job->title());
    const QUuid oldId = job->id();
    const auto place = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job *j) { return j->id() == oldId; });
    if (place == m_jobs.end()) {
        delete copy;
    } else {
        Job *old = *place;
        *place = copy;
        dispose(old);
    }
    emit changed();
    saveHistory();
    savePending();
    pump();
}

void Queue::remove(Job *job)
{
    if (job->state().kind() == JobState::Running)
        return;
    const QUuid id = job->id();
    removeWhere([&](const Job *j) { return j->id() == id; });
    saveHistory();
}

int Queue::retryAllFailed()
{
    QList<Job *> failed = retryableJobs();
    std::stable_sort(failed.begin(), failed.end(),
                     [](const Job *a, const Job *b) { return finishKey(a) < finishKey(b); });
    for (Job *job : std::as_const(failed))
        retry(job);
    return int(failed.size());
}

void Queue::clearFailed()
{
    removeWhere([](const Job *job) { return job->state().kind() == JobState::Failed; });
    saveHistory();
}

void Queue::clearHistory()
{
    removeWhere([](const Job *job) { return job->state().isFinished(); });
    saveHistory();
}

void Queue::cancelAll()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (Job *job : std::as_const(m_jobs)) {
        if (job->state().kind() == JobState::Waiting) {
            job->setState(JobState::cancelled());
            job->setFinishedAt(now);
            remember(job);
        }
    }
    writeJournal();
    emit changed();
    saveHistory();
    for (Job *job : QList<Job *>(m_jobs)) {
        if (job->state().kind() == JobState::Running)
            cancel(job);
    }
}

bool Queue::hasLiveChild() const
{
    const QList<EncoderRun *> runs = findChildren<EncoderRun *>();
    return std::any_of(runs.begin(), runs.end(), [](const EncoderRun *run) { return run->isRunning(); });
}

void Queue::shutdown()
{
    // The nested waits below run queued work; nothing new may start from there.
    m_shuttingDown = true;
    savePending();
    for (Job *job : std::as_const(m_jobs)) {
        if (job->state().kind() == JobState::Running)
            job->setSuspended(true);
    }
    for (EncoderRun *run : findChildren<EncoderRun *>())
        run->terminate();
    const QDeadlineTimer deadline(m_shutdownWait);
    while (hasLiveChild() && !deadline.hasExpired()) {
        QEventLoop slice;
        QTimer::singleShot(100, &slice, &QEventLoop::quit);
        slice.exec();
    }
    flushSaves();
}
