/*
 * Fills the session's home folder for the uploader before it starts: settings naming the session's
 * server, a saved token, a generated history and the pending list. HOME and the XDG variables are
 * pointed there first, so the uploader's own save functions write where the program reads; with
 * running, one pending job also gets an encoder script.
 */
#include "bench/idle/uploader_home.h"

#include "bench/idle/session.h"
#include "uploader/core/history.h"
#include "uploader/core/pending.h"
#include "uploader/main_window/testing/sample_queue.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace UploaderHome {

void write(const Session &session, int history, bool running)
{
    const QString home = session.filePath(QStringLiteral("home"));
    for (const char *sub : {"/config/VelmoraTavo", "/data", "/cache", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    // Owner-only access (0700) on the run folder.
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile conf(home + QStringLiteral("/config/VelmoraTavo/TavoUploader.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write(QStringLiteral("[General]\nserver=%1\nusername=bench\n").arg(session.api()).toUtf8());
    // A saved login: the token file of an earlier version, which the keychain reads when its store has none.
    const QString tokens = home + QStringLiteral("/Library/Application Support/Velmora Tavo");
    QDir().mkpath(tokens);
    QFile token(tokens + QStringLiteral("/session.token"));
    if (token.open(QIODevice::WriteOnly))
        token.write(session.token().toUtf8());

    // The records are written by the uploader's own code, into the folders the program will read.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    // Runs only after HOME and the XDG variables above are set; they stay set in the bench's own
    // process after write returns.
    History::save(tavo::test::sampleHistory(history, QDateTime::currentDateTimeUtc()));
    QList<PendingRecord> pending;
    const QString encoder = session.filePath(QStringLiteral("encoder"));
    // Emptied and remade so no script from an earlier call is left; without running it stays
    // empty.
    QDir(encoder).removeRecursively();
    QDir().mkpath(encoder);
    if (running) {
        const QString clip = session.filePath(QStringLiteral("running.mp4"));
        // Creates the clip as an empty file so the job's url names an existing local file.
        QFile(clip).open(QIODevice::WriteOnly);
        PendingRecord record;
        record.id = QUuid::createUuid();
        record.url = QUrl::fromLocalFile(clip).toString();
        record.title = QStringLiteral("正在转码的影片");
        pending.append(record);
        // The stand-in encoder: transcode progress four times a second, for longer than the bench runs.
        QFile script(encoder + QStringLiteral("/running.mp4.script"));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("out {\"event\":\"stage\",\"stage\":\"transcode\"}\n");
            // 4 × 3600 steps of 250 ms make an hour; p climbs linearly from 0.05 toward 0.95 with
            // five decimals, e.g. step 7200 writes 0.50000.
            for (int i = 0; i < 4 * 3600; ++i)
                script.write(
                    QStringLiteral("out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":%1}\nsleep 250\n")
                        .arg(0.05 + 0.9 * i / (4 * 3600.0), 0, 'f', 5)
                        .toUtf8());
        }
    }
    // Saved in both cases; without running the list is empty.
    Pending::save(pending);
}

}  // namespace UploaderHome
