// collector-shots <folder> [--show]: the collector window over the fixture pages, posting to an in-process
// stand-in; saves one PNG per step (start page, film page, after collecting the film, a person page, the site's
// check met on collecting a person). --show keeps the window open afterwards to try it by hand. collector-shots --live
// <server>: the window on the real film site, posting to that server with the session in TAVO_SESSION.
#include "internal/app/contract/encoder_contract.h"
#include "tools/shots/settle.h"
#include "tools/shots/shot_sheet.h"
#include "uploader/collector/engine/web_engine_browser.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/image_download.h"
#include "uploader/collector/testing/engine_environment.h"
#include "uploader/collector/testing/meta_stand_in.h"
#include "uploader/collector/window/douban_collect_view.h"
#include "uploader/core/api.h"

#include <QApplication>
#include <QTextStream>
#include <string>

#include <unistd.h>

using namespace tavo::test;

namespace {

// Lets the page paint after its load.
constexpr int kPaintMs = 800;

int live(const QString &server)
{
    const QString session = qEnvironmentVariable(std::string(tavo::contract::kSessionVariable).c_str());
    auto api = std::make_shared<API>(server, session);
    auto model = std::make_unique<DoubanModel>(std::make_unique<WebEngineBrowser>(&DoubanSites::isAllowed),
                                               std::make_unique<ImageDownload>());
    DoubanCollectView view([api] { return api; }, std::move(model));
    view.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraTavo"));
    QCoreApplication::setApplicationName(QStringLiteral("collector-shots"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--live"))
        return live(args.at(1));
    if (args.isEmpty() || args.at(0).startsWith(QLatin1String("--"))) {
        QTextStream(stderr) << "用法：collector-shots <文件夹> [--show] | collector-shots --live <服务器地址>\n";
        return 2;
    }
    // The window's own animations keep running, for trying it by hand afterwards.
    ShotSheet sheet(QStringLiteral("collector-shots"), ShotSheet::Clock::Real);
    if (!sheet.useFolder(args.at(0)))
        return 1;

    EngineEnvironment::prepare();
    EngineEnvironment::serveFilmSite(EngineEnvironment::site());
    MetaStandIn server;
    auto model = std::make_unique<DoubanModel>(std::make_unique<WebEngineBrowser>(&DoubanSites::isAllowed),
                                               std::make_unique<ImageDownload>(EngineEnvironment::imageRoute()));
    DoubanModel *m = model.get();
    DoubanCollectView view([&server] { return server.api(); }, std::move(model));
    view.resize(DoubanCollectView::kMinWidth, DoubanCollectView::kMinHeight + 80);
    view.show();
    m->setMaxPeople(5);

    bool ok = runUntil([m] { return !m->loading() && m->pageTitle() == QStringLiteral("豆瓣电影"); }, 30000) &&
              sheet.grab(QStringLiteral("1-start"), &view, kPaintMs);
    m->load(QStringLiteral("https://movie.douban.com/subject/1234567/"));
    ok = ok && runUntil([m] { return m->onMoviePage() && !m->loading(); }, 30000) &&
         sheet.grab(QStringLiteral("2-film"), &view, kPaintMs);
    bool ended = false;
    m->collect(server.api(), false, [&ended] { ended = true; });
    ok = ok && runUntil([m] { return m->progressValue() > 0.3; }, 60000) &&
         sheet.grab(QStringLiteral("3-collecting"), &view, kPaintMs);
    ok = ok && runUntil([&ended] { return ended; }, 120000) &&
         sheet.grab(QStringLiteral("4-collected"), &view, kPaintMs);
    m->load(QStringLiteral("https://movie.douban.com/celebrity/1000005/"));
    ok = ok && runUntil([m] { return m->onPersonPage() && !m->loading(); }, 30000) &&
         sheet.grab(QStringLiteral("5-person"), &view, kPaintMs);
    const QUrl check(QStringLiteral("https://www.douban.com") + EngineEnvironment::kVerificationPath);
    m->load(check.toString());
    ok = ok && runUntil([m, check] { return m->web()->url() == check && !m->loading(); }, 30000);
    ended = false;
    m->collectPerson(server.api(), [&ended] { ended = true; });
    ok = ok && runUntil([&ended] { return ended; }, 30000) && sheet.grab(QStringLiteral("6-check"), &view, kPaintMs);
    if (sheet.finish() != 0 || !ok) {
        QTextStream(stderr) << "没能走完所有步骤：" << m->message() << "\n";
        return 1;
    }
    if (args.contains(QStringLiteral("--show")))
        return QApplication::exec();
    return 0;
}
