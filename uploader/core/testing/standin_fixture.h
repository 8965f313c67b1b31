/*
 * Extends ModelFixture by running the development server inside the test process with the given
 * accounts and verify flag, and serving files under videos() as media links. The constructor
 * checks the configuration, starts the server and stores its API address in base. Tests then count
 * requests by method and path with seen, build storage links with mediaLink, and make real short
 * clips with ffmpeg.
 */
#pragma once

#include "internal/platform/process/testing/media_tools.h"
#include "tools/devserver/dev_server.h"
#include "uploader/core/testing/model_fixture.h"

#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

namespace tavo::test {

// The application model's fixture with the stand-in video server running in this process.
class StandInFixture : public ModelFixture
{
public:
    StandInFixture(std::vector<tavo::devserver::Account> accounts, bool verify)
    {
        tavo::devserver::DevConfig config;
        config.Accounts = std::move(accounts);
        config.Verify = verify;
        // Files under videos() are served as links at <storage>/media/<name>.
        config.MediaDir = videos().toStdString();
        // checkDevConfig and start both report success with a false result; on failure QVERIFY
        // returns from the constructor, leaving server or base unset.
        QVERIFY(!tavo::devserver::checkDevConfig(config));
        server = std::make_unique<tavo::devserver::DevServer>(std::move(config));
        QVERIFY(!server->start());
        base = QString::fromStdString(server->apiURL());
    }
    // Counts the requests in the server's log that match this method and path.
    int seen(const char *method, const char *path) const { return server->state().log.count(method, path); }

    // A 2-second 320x180 clip with sound at `path`, made by ffmpeg within `waitMs`.
    static bool makeClip(const QString &path, int waitMs)
    {
        QProcess ffmpeg;
        // ForwardedErrorChannel passes ffmpeg's errors to the test's stderr, and "-loglevel error"
        // keeps that output to errors.
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Two generated inputs, a test pattern and a 440 Hz tone, each 2 seconds long; -shortest
        // ends the output with the shorter input.
        ffmpeg.start(QString::fromLatin1(kFFmpegPath),
                     {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=320x180:rate=25:duration=2"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"),
                      QStringLiteral("-shortest"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
        // Returns true only when ffmpeg ends within waitMs, exits normally and returns code 0.
        return ffmpeg.waitForFinished(waitMs) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    }

    QString mediaLink(const QString &name) const
    {
        return QString::fromStdString(server->storageURL()) + QStringLiteral("/media/") + name;
    }

    std::unique_ptr<tavo::devserver::DevServer> server;
    QString base;
};

}  // namespace tavo::test
