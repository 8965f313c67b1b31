/*
 * Builds the ordered list of scenes, each with its program, arguments, place and a prepare step
 * that calls UploaderHome::write before launch. The prepare and ready steps capture the session by
 * reference, so the returned scenes are only usable while that session lives. The last scene opens
 * its window through a pressed control and counts its helper processes. It is ready once the film
 * site's start page is asked for more times than before its own run.
 */
#include "bench/idle/scenes.h"

#include "bench/idle/options.h"
#include "bench/idle/session.h"
#include "bench/idle/uploader_home.h"
#include "uploader/collector/testing/engine_environment.h"

#include <QFile>
#include <memory>

namespace EngineEnvironment = tavo::test::EngineEnvironment;

namespace {

const QString kFilmHost = QStringLiteral("movie.douban.com");

}  // namespace

namespace Scenes {

QList<Scene> all(const Session &session, const Options &options)
{
    const QRect full(QPoint(0, 0), Session::kScreen);
    // Page loads of the film site's start page before the collector's run, to see its own.
    const auto startPageLoads = std::make_shared<int>(0);
    QList<Scene> out;
    out.append({QStringLiteral("uploader login screen"), options.uploader, {}, full, [&session] {
                    UploaderHome::write(session, 0, false);
                    QFile::remove(session.filePath(QStringLiteral("home/Library/Application Support/Velmora Tavo/"
                                                                  "session.token")));
                }});
    out.append({QStringLiteral("main window, empty list"), options.uploader, {}, full, [&session] {
                    UploaderHome::write(session, 0, false);
                }});
    Scene cards{QStringLiteral("main window, 20 cards, 1 running"), options.uploader, {}, full, [&session] {
                    UploaderHome::write(session, 19, true);
                }};
    // Ready once the encoder's started.log exists in the session directory; this scene is held to
    // kRunningTarget instead of the default.
    cards.ready = [&session] { return QFile::exists(session.filePath(QStringLiteral("encoder/started.log"))); };
    cards.readyWhat = QStringLiteral("the stand-in encoder started");
    cards.target = kRunningTarget;
    out.append(cards);
    // No place, so the installer's window stays where it opens; --dest points at the session's
    // Apps directory.
    out.append({QStringLiteral("installer ready screen"),
                options.installer,
                {QStringLiteral("--dest"), session.filePath(QStringLiteral("Apps"))},
                std::nullopt,
                [&session] { UploaderHome::write(session, 0, false); }});
    Scene collector{
        QStringLiteral("collector window, fixture page"), options.uploader, {}, full, [&session, startPageLoads] {
            UploaderHome::write(session, 0, false);
            *startPageLoads = EngineEnvironment::site()->count(kFilmHost, QStringLiteral("/"));
        }};
    collector.pressRole = QStringLiteral("push button");
    collector.pressName = QStringLiteral("豆瓣采集");
    // The shared counter is set by prepare just before launch, so only start page loads from this
    // run make the scene ready.
    collector.ready = [startPageLoads] {
        return EngineEnvironment::site()->count(kFilmHost, QStringLiteral("/")) > *startPageLoads;
    };
    collector.readyWhat = QStringLiteral("the film site's start page asked for");
    collector.withHelpers = true;
    collector.backdrop = false;
    out.append(collector);
    return out;
}

}  // namespace Scenes
