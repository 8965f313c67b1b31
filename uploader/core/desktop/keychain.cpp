#include "uploader/core/desktop/keychain.h"

#include "uploader/core/text/utf8.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

constexpr int kStoreTimeoutMs = 10000;

// Runs one QtKeychain job to its end; false on any failure or when the store does not answer.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kStoreTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

bool storeWrite(const QString &value, const QString &account)
{
    QKeychain::WritePasswordJob job(Keychain::kService);
    job.setKey(account);
    job.setTextData(value);
    return runJob(job);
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

void Keychain::save(const QString &value, const QString &account) { storeWrite(value, account); }

QString Keychain::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(account);
    if (runJob(job))
        return Utf8::strictOrEmpty(job.binaryData());

    QFile file(legacyFile(account));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString token = Utf8::strictOrEmpty(file.readAll());
    file.close();
    // The plain file goes only once the store holds its token; without a store it stays.
    if (!token.isEmpty() && storeWrite(token, account))
        QFile::remove(file.fileName());
    return token;
}

void Keychain::remove(const QString &account)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(account);
    runJob(job);
    QFile::remove(legacyFile(account));
}
