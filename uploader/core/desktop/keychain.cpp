#include "uploader/core/desktop/keychain.h"

#include "qt/base/utf8.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <functional>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// How long the start-up read waits for the store, a prompt to unlock it included.
constexpr int kReadWaitMs = 10000;

int unansweredJobs = 0;

// The libsecret backend answers into its job with no way to cancel the call: a job lives on
// the heap and deletes itself once answered, however late the answer comes. QtKeychain runs
// the jobs one after another in the order they were started, so a removal after a pending
// save still wins.
template <typename J> J *newJob(const QString &account, std::function<void(J &)> answered = {})
{
    auto *job = new J(Keychain::kService);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    ++unansweredJobs;
    QObject::connect(job, &QKeychain::Job::finished, job, [job, answered = std::move(answered)] {
        --unansweredJobs;
        if (answered)
            answered(*job);
    });
    return job;
}

void storeWrite(const QString &value, const QString &account, std::function<void(bool)> stored = {})
{
    auto *job = newJob<QKeychain::WritePasswordJob>(account, [stored = std::move(stored)](auto &done) {
        if (stored)
            stored(done.error() == QKeychain::NoError);
    });
    job->setTextData(value);
    job->start();
}

// The stored bytes, or nothing when the store fails or has not answered within the wait.
std::optional<QByteArray> storeRead(const QString &account)
{
    struct Answer {
        bool done = false;
        std::optional<QByteArray> bytes;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    auto *job = newJob<QKeychain::ReadPasswordJob>(account, [answer](auto &done) {
        answer->done = true;
        if (done.error() == QKeychain::NoError)
            answer->bytes = done.binaryData();
    });
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kReadWaitMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    // A late answer lands in `answer` and is dropped with it.
    return answer->done ? answer->bytes : std::nullopt;
}

}  // namespace

QString Keychain::legacyFolder()
{
    static const QString folder = QDir::homePath() + QStringLiteral("/Library/Application Support/Velmora Tavo");
    return folder;
}

QString Keychain::legacyFile(const QString &account)
{
    return legacyFolder() + QLatin1Char('/') + QString(account).replace(QLatin1Char('/'), QLatin1Char('_')) +
           QStringLiteral(".token");
}

int Keychain::unanswered() { return unansweredJobs; }

void Keychain::save(const QString &value, const QString &account) { storeWrite(value, account); }

QString Keychain::read(const QString &account)
{
    if (const auto stored = storeRead(account))
        return Utf8::strictOrEmpty(*stored);

    const QString path = legacyFile(account);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString token = Utf8::strictOrEmpty(file.readAll());
    file.close();
    // The plain file goes only once the store holds its token; without a store it stays.
    if (!token.isEmpty())
        storeWrite(token, account, [path](bool stored) {
            if (stored)
                QFile::remove(path);
        });
    return token;
}

void Keychain::remove(const QString &account)
{
    newJob<QKeychain::DeletePasswordJob>(account)->start();
    QFile::remove(legacyFile(account));
}
