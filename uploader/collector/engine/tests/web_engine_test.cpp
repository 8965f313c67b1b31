#include "engine_fixture.h"

#include "qt/kit/testing/named_child.h"
#include "uploader/collector/testing/meta_stand_in.h"
#include "uploader/collector/window/douban_collect_view.h"

#include <QJsonObject>

#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QUrlQuery>

using namespace tavo::test;

namespace {

// These are the hosts as the site's request log records them; kImages is the host whose photo
// requests must carry no cookie.
const QString kMovie = QStringLiteral("movie.douban.com");
const QString kMain = QStringLiteral("www.douban.com");
const QString kImages = QStringLiteral("img1.doubanio.com");

// On the movie host a person lives under /celebrity/<id>/, so 1000001 gives /celebrity/1000001/;
// the batch pages on the main host use /personage/<id>/ instead.
QString personPath(int id) { return QStringLiteral("/celebrity/%1/").arg(id); }

// A film page at /subject/<id>/ whose page-world script is pageScript.
void serveFilm(FixtureSite *site, const QString &id, const QByteArray &pageScript = {})
{
    // The credits page is served next to each film, so a run that goes on to the people finds it.
    // Every film served this way has the same title, and the forging test relies on that.
    site->pageFile(kMovie, QStringLiteral("/subject/%1/").arg(id), QStringLiteral("film.html"),
                   {{"title", "测试电影"}, {"id", id.toUtf8()}, {"pagescript", pageScript}});
    site->pageFile(kMovie, QStringLiteral("/subject/%1/celebrities").arg(id), QStringLiteral("credits.html"));
}

// Returns the first text seen that starts with the prefix, or an empty string when none does.
QString onlyProgressOf(const QStringList &seen, const QString &prefix)
{
    for (const QString &s : seen)
        if (s.startsWith(prefix))
            return s;
    return {};
}

}  // namespace

// Qt runs the slots in the order they are declared, and each _data slot feeds the test of the same
// name one row at a time.
class WebEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void aFilmWithItsPeopleReachesTheStandIn();
    void onePersonReachesTheStandIn();
    void theBatchRemovesEntriesByTheirOwnId();
    void aNavigationDuringACallFailsIt();
    void thePageCannotForgeTheResult_data();
    void thePageCannotForgeTheResult();
    void onlyTheFilmSiteIsOpened();
    void searchOpensTheSearchPage();
    void aReplacedLoadDoesNotEndTheNextWait();
    void aStalledPageStopsAtItsLimit();
    void aPageIsLoadedWhateverItsStatus_data();
    void aPageIsLoadedWhateverItsStatus();
    void theBatchReadsWhatTheSiteSends();
    void callsAnswerOrFail_data();
    void callsAnswerOrFail();

private:
    // Replaced in init, so each test sees only what it saved itself.
    std::unique_ptr<MetaStandIn> m_server;
};

void WebEngineTest::initTestCase()
{
    FixtureSite *site = EngineEnvironment::site();
    // serveFilmSite provides the base pages used across the tests; the lines below add the cases
    // that only some tests need.
    EngineEnvironment::serveFilmSite(site);
    // Pages of the batch on the main host: one found there, one that moves to another id.
    site->pageFile(kMain, QStringLiteral("/personage/1000004/"), QStringLiteral("person_full.html"),
                   {{"name", "演员丁"}, {"id", "1000004"}});
    // 1000008 moves to 1000009, so the batch must drop the entry by the id it asked for, even
    // though the page that answers carries another id.
    site->redirect(kMain, QStringLiteral("/personage/1000008/"),
                   QStringLiteral("https://www.douban.com/personage/1000009/"));
    site->pageFile(kMain, QStringLiteral("/personage/1000009/"), QStringLiteral("person_full.html"),
                   {{"name", "演员庚"}, {"id", "1000009"}});
    // An error answer without a body, which the engine replaces by its own error page.
    FixtureSite::Response bare;
    // A 404 with no body becomes the engine's own error page and counts as a failed load, unlike a
    // 404 that brings the site's page.
    bare.status = 404;
    site->page(kMovie, QStringLiteral("/subject/7777777/"), bare);
    // This page reloads itself once, 1500 ms after its first load; the sessionStorage flag stops a
    // second reload. The reload therefore lands inside a collection, and its load start fails the
    // pending call.
    serveFilm(site, QStringLiteral("2222222"),
              "if (!sessionStorage.getItem('reloaded')) { sessionStorage.setItem('reloaded', '1');"
              " setTimeout(function () { location.reload(); }, 1500); }");
    // This page defines a fake collector and a fake bridge in its own world and keeps writing into
    // the title whether it can see __tavoParse. The test expects the real title to be saved and
    // the page's title to read undefined.
    serveFilm(
        site, QStringLiteral("3333333"),
        "window.__tavoCollect = async function () { return {ok: true, movie: {douban_id: '3333333', title: "
        "'伪造的片名'}, people: []}; };"
        "window.__tavoBridge = Promise.resolve({done: function () {}, progress: function () {}});"
        "setInterval(function () { document.title = '测试电影 ' + typeof window.__tavoParse + ' (豆瓣)'; }, 100);");
    // Elements whose ids are the names of the collector's globals, as an advertisement might carry.
    serveFilm(site, QStringLiteral("5555555"),
              "</script><div id=\"__tavoBridge\">广告</div><img id=\"__tavoProgress\" alt=\"\"><script>");
    // After 300 ms the page tries window.open and a main-frame move to a host that is not allowed;
    // both must be refused.
    site->pageFile(kMovie, QStringLiteral("/subject/4444444/"), QStringLiteral("film.html"),
                   {{"title", "外链"},
                    {"id", "4444444"},
                    {"pagescript", "setTimeout(function () { window.open('https://movie.douban.com/subject/1234567/');"
                                   " location.href = 'https://evil.example/x'; }, 300);"}});
}

void WebEngineTest::init()
{
    // Clearing the settings keeps values stored by one test from leaking into the next.
    QSettings().clear();
    m_server = std::make_unique<MetaStandIn>();
}

void WebEngineTest::aFilmWithItsPeopleReachesTheStandIn()
{
    auto model = engineModel();
    model->setMaxPeople(5);
    QStringList progress;
    // changed fires often with the same text, so only new texts are kept, in the order they first
    // appear.
    connect(model.get(), &DoubanModel::changed, this, [&] {
        if (!progress.contains(model->progressText()))
            progress.append(model->progressText());
    });
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/subject/1234567/")));
    QVERIFY(model->onMoviePage());
    QCOMPARE(model->pageTitle(), QStringLiteral("测试电影 (豆瓣)"));

    bool ended = false;
    model->collect(m_server->api(), false, [&ended] { ended = true; });
    // The whole run over five people gets up to 120 s.
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 120000));

    // Kind 2 goes with a save that carries warnings, as in the text below; elsewhere a clean save
    // gives 1 and a failure gives 3.
    QCOMPARE(model->messageKind(), 2);
    QVERIFY2(model->message().startsWith(
                 QStringLiteral("已保存《测试电影》：影人 5 位（详细资料 4 位，1 位只存了名字和角色），"
                                "头像 4 张，海报已保存\n⚠ 有 2 位影人没采集到详细资料")),
             qPrintable(model->message()));
    QVERIFY(model->message().contains(QStringLiteral("影人 演员丁 没读到（HTTP 404「页面不存在」）")));
    QVERIFY(model->message().contains(QStringLiteral("影人 演员戊 的页面读到了，但没认出：性别、出生日期、出生地")));
    // needDetail keeps both people whose details are missing, each with the reason shown to the
    // user, so a later batch can retry them.
    QCOMPARE(model->needDetail(), (NeedDetailList{{"1000004", "演员丁", "HTTP 404「页面不存在」"},
                                                  {"1000005", "演员戊", "页面读到了但没认出生日、简介等"}}));
    QCOMPARE(onlyProgressOf(progress, QStringLiteral("读取完整")), QStringLiteral("读取完整演职员表…"));
    // The first person step must name the director first, counted out of the five allowed by
    // setMaxPeople.
    QCOMPARE(onlyProgressOf(progress, QStringLiteral("读取影人资料 1/")), QStringLiteral("读取影人资料 1/5：导演甲"));

    const QJsonObject film = m_server->film(QStringLiteral("1234567"));
    QCOMPARE(film.value("title").toString(), QStringLiteral("测试电影"));
    QCOMPARE(film.value("original_title").toString(), QStringLiteral("The Test Film"));
    QCOMPARE(film.value("year").toInt(), 2020);
    QCOMPARE(film.value("kind").toString(), QStringLiteral("movie"));
    QCOMPARE(film.value("regions").toArray(), (QJsonArray{"中国大陆", "美国"}));
    QCOMPARE(film.value("genres").toArray(), (QJsonArray{"剧情", "科幻"}));
    QCOMPARE(film.value("aka").toArray(), (QJsonArray{"测试", "Test"}));
    QCOMPARE(film.value("release_dates").toArray(), (QJsonArray{"2020-05-01(中国大陆)"}));
    QCOMPARE(film.value("duration").toString(), QStringLiteral("120分钟"));
    QCOMPARE(film.value("rating").toDouble(), 8.5);
    QCOMPARE(film.value("rating_count").toInt(), 12345);
    QCOMPARE(film.value("imdb").toString(), QStringLiteral("tt1234567"));
    QCOMPARE(film.value("summary").toString(), QStringLiteral("第一行简介。\n第二行简介。"));
    QCOMPARE(film.value("tags").toArray(), (QJsonArray{"科幻", "人性"}));
    QCOMPARE(film.value("source_url").toString(), QStringLiteral("https://movie.douban.com/subject/1234567/"));
    // The director is read from the full credits page, with the role text as the site writes it
    // and kind set to director.
    QCOMPARE(film.value("directors").toArray(),
             (QJsonArray{
                 QJsonObject{{"id", "1000001"}, {"name", "导演甲"}, {"role", "导演 Director"}, {"kind", "director"}}}));
    QCOMPARE(film.value("cast").toArray().at(0).toObject().value("role").toString(), QStringLiteral("角色一"));
    QCOMPARE(film.value("cast").toArray().size(), 4);
    // The size shows only that image bytes arrived for the poster.
    QVERIFY(m_server->imageBytes(QStringLiteral("poster"), QStringLiteral("1234567")) > 200);

    const QJsonObject director = m_server->person(QStringLiteral("1000001"));
    QCOMPARE(director.value("name").toString(), QStringLiteral("导演甲"));
    QCOMPARE(director.value("name_en").toString(), QStringLiteral("Person 1000001"));
    QCOMPARE(director.value("gender").toString(), QStringLiteral("男"));
    QCOMPARE(director.value("birthday").toString(), QStringLiteral("1970-01-01"));
    QCOMPARE(director.value("birthplace").toString(), QStringLiteral("中国,北京"));
    QCOMPARE(director.value("professions").toArray(), (QJsonArray{"演员", "导演"}));
    QCOMPARE(director.value("aka").toArray(), (QJsonArray{"别名一", "别名二"}));
    QCOMPARE(director.value("imdb").toString(), QStringLiteral("nm1234567"));
    QCOMPARE(director.value("summary").toString(), QStringLiteral("导演甲的简介第一行。第二行。"));
    QCOMPARE(director.value("source_url").toString(), QStringLiteral("https://movie.douban.com/celebrity/1000001/"));
    QVERIFY(m_server->imageBytes(QStringLiteral("photo"), QStringLiteral("1000001")) > 200);
    // 1000006 lies beyond the limit of five people, so nothing is stored for it and its page is
    // never requested.
    QVERIFY(m_server->person(QStringLiteral("1000006")).isEmpty());
    QCOMPARE(m_server->person(QStringLiteral("1000004")).value("name").toString(), QStringLiteral("演员丁"));

    FixtureSite *site = EngineEnvironment::site();
    // Each person page is fetched once. 1000001 needs no /personage/ fallback, while 1000004,
    // whose celebrity page answers 404, is then tried once at /personage/ on the movie host.
    QCOMPARE(site->count(kMovie, personPath(1000001)), 1);
    QCOMPARE(site->count(kMovie, QStringLiteral("/personage/1000001/")), 0);
    QCOMPARE(site->count(kMovie, personPath(1000004)), 1);
    QCOMPARE(site->count(kMovie, QStringLiteral("/personage/1000004/")), 1);
    QCOMPARE(site->count(kMovie, personPath(1000006)), 0);
    // Requests for the credits page must carry the dbcl2 login cookie, while raw photo downloads
    // from the image host, which go through the separate downloader, must carry none.
    for (const FixtureSite::Request &r : site->requests()) {
        if (r.path == QStringLiteral("/subject/1234567/celebrities"))
            QVERIFY(r.cookie.contains("dbcl2=test-login"));
        if (r.host == kImages && r.path.startsWith(QStringLiteral("/view/celebrity/raw/")))
            QVERIFY2(r.cookie.isEmpty(), r.cookie.constData());
    }
}

void WebEngineTest::onePersonReachesTheStandIn()
{
    auto model = engineModel();
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/celebrity/1000002/")));
    QVERIFY(model->onPersonPage());
    bool ended = false;
    model->collectPerson(m_server->api(), [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 30000));
    // Kind 1 goes with a save that needed no warning.
    QCOMPARE(model->message(), QStringLiteral("已保存影人「编剧乙」的资料，头像已保存"));
    QCOMPARE(model->messageKind(), 1);
    QCOMPARE(m_server->person(QStringLiteral("1000002")).value("birthplace").toString(), QStringLiteral("中国,北京"));
    QVERIFY(m_server->imageBytes(QStringLiteral("photo"), QStringLiteral("1000002")) > 200);
}

void WebEngineTest::theBatchRemovesEntriesByTheirOwnId()
{
    auto model = engineModel();
    // The second entry's page moves to 1000009. Both entries must leave the list, and that person
    // is stored under the id of the page that answered.
    model->setNeedDetail({{"1000004", "演员丁", "HTTP 404"}, {"1000008", "演员庚", ""}});
    bool ended = false;
    model->collectAllMissing(m_server->api(), [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 60000));
    QCOMPARE(model->message(), QStringLiteral("补采完成：成功 2 位"));
    QVERIFY(model->needDetail().isEmpty());
    QCOMPARE(m_server->person(QStringLiteral("1000004")).value("gender").toString(), QStringLiteral("男"));
    QCOMPARE(m_server->person(QStringLiteral("1000009")).value("name").toString(), QStringLiteral("演员庚"));
    // The browser stays on the last page the batch visited, which is the target of the move.
    QCOMPARE(model->web()->url(), QUrl(QStringLiteral("https://www.douban.com/personage/1000009/")));
}

void WebEngineTest::aNavigationDuringACallFailsIt()
{
    auto model = engineModel();
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/subject/2222222/")));
    bool ended = false;
    // The page's own reload falls inside this run. Its load start fails every pending call with
    // the navigated text, so the model must end not busy and with nothing saved.
    model->collect(m_server->api(), true, [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 60000));
    QCOMPARE(model->message(), QStringLiteral("采集失败：页面在读取时跳转或刷新了，这次读取已中止"));
    QCOMPARE(model->messageKind(), 3);
    QVERIFY(!model->busy());
    QVERIFY(m_server->film(QStringLiteral("2222222")).isEmpty());
}

void WebEngineTest::thePageCannotForgeTheResult_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("a forged collector and bridge in the page's world") << QStringLiteral("3333333");
    QTest::newRow("markup with the ids of the collector's names") << QStringLiteral("5555555");
}

void WebEngineTest::thePageCannotForgeTheResult()
{
    QFETCH(QString, id);
    auto model = engineModel();
    // With no people the run stops after the film, so only the film record is at stake.
    model->setMaxPeople(0);
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/subject/%1/").arg(id)));
    bool ended = false;
    model->collect(m_server->api(), false, [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 60000));
    QVERIFY2(model->message().startsWith(QStringLiteral("已保存《测试电影》：影人 0 位")),
             qPrintable(model->message()));
    QCOMPARE(m_server->film(id).value("title").toString(), QStringLiteral("测试电影"));
    // The page's own world never sees the collector's globals.
    if (id == QLatin1String("3333333"))
        QTRY_COMPARE(model->pageTitle(), QStringLiteral("测试电影 undefined (豆瓣)"));
}

void WebEngineTest::onlyTheFilmSiteIsOpened()
{
    auto model = engineModel();
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/subject/4444444/")));
    // This waits past the page's 300 ms timer, so its window.open and address change have both had
    // their chance.
    QTest::qWait(1500);
    QCOMPARE(model->web()->url(), QUrl(QStringLiteral("https://movie.douban.com/subject/4444444/")));
    // Zero requests to evil.example show that the main-frame move was refused before any request
    // went out.
    QCOMPARE(EngineEnvironment::site()->count(QStringLiteral("evil.example"), QStringLiteral("/x")), 0);
    std::optional<bool> refused;
    model->openAndWait(QStringLiteral("https://evil.example/x"), [&](bool ok) { refused = ok; });
    // refused is compared right after the call with no wait, so openAndWait must answer false at
    // once for an address that is not allowed.
    QCOMPARE(refused, std::optional<bool>(false));
}

void WebEngineTest::searchOpensTheSearchPage()
{
    auto model = engineModel();
    model->search(QStringLiteral("测试 电影"));
    // The search page is a fixture page, and the load gets up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(model->pageTitle(), QStringLiteral("搜索 - 豆瓣电影"), 20000);
    // FullyDecoded turns the encoded query back into text with its space, so this checks how the
    // model encodes the search words.
    QCOMPARE(QUrlQuery(model->web()->url()).queryItemValue(QStringLiteral("search_text"), QUrl::FullyDecoded),
             QStringLiteral("测试 电影"));
    QVERIFY(!model->onMoviePage());
    QVERIFY(!model->onPersonPage());
}

void WebEngineTest::aReplacedLoadDoesNotEndTheNextWait()
{
    FixtureSite::Response slow;
    slow.body = "<html><head><title>慢</title></head><body>slow</body></html>";
    slow.delayMs = 1500;
    // The slow page answers after 1500 ms, so it is still loading when open starts the next load.
    EngineEnvironment::site()->page(kMovie, QStringLiteral("/subject/9999999/"), slow);
    auto model = engineModel();
    // The second round repeats the case on a model that has already finished one wait.
    for (int round = 0; round < 2; ++round) {
        // The slow load is under way when the wait's own load replaces it; its late end is not the wait's.
        model->load(QStringLiteral("https://movie.douban.com/subject/9999999/"));
        // The slow load must really be under way, because load records the replaced address only
        // while loading. Its late end under that address is then skipped instead of ending the
        // wait.
        QTRY_VERIFY(model->loading());
        QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/celebrity/1000003/")));
        QCOMPARE(model->web()->url(), QUrl(QStringLiteral("https://movie.douban.com/celebrity/1000003/")));
        QVERIFY(model->onPersonPage());
    }
}

// A host that never answers (a network that drops packets) ends the load at its time limit as a failure, so the
// window leaves its loading look; the next load clears the failure.
void WebEngineTest::aStalledPageStopsAtItsLimit()
{
    FixtureSite::Response stalled;
    stalled.body = "<html><head><title>迟</title></head><body>late</body></html>";
    // Ten minutes is far beyond the 1500 ms limit set below, so only the load timer can end this
    // load.
    stalled.delayMs = 10 * 60 * 1000;
    EngineEnvironment::site()->page(kMovie, QStringLiteral("/subject/8888888/"), stalled);
    auto model = engineModel();
    // The cast holds because engineModel always builds a WebEngineBrowser.
    auto *browser = static_cast<WebEngineBrowser *>(model->web());
    browser->setLoadLimit(1500);
    std::optional<bool> ok;
    model->openAndWait(QStringLiteral("https://movie.douban.com/subject/8888888/"), [&ok](bool value) { ok = value; });
    QTRY_VERIFY(model->loading());
    // While the load runs, loadFailed stays false, because a load start resets it.
    QVERIFY(!model->web()->loadFailed());
    QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 15000);
    // The timer stops the page and marks the load as timed out, so its end counts as failed even
    // when the engine reports the stop as a plain end.
    QVERIFY(!*ok);
    QVERIFY(!model->loading());
    QVERIFY(model->web()->loadFailed());
    // The default limit is restored before the next open, and that load's start clears the failure
    // flag.
    browser->setLoadLimit(WebEngineBrowser::kLoadLimitMs);
    QVERIFY(open(*model, QStringLiteral("https://movie.douban.com/celebrity/1000003/")));
    QVERIFY(!model->web()->loadFailed());
}

// The site's own page is a loaded page whatever its status, for the wait and for the window; only a load that left
// no page of the site failed, and the window shows its notice in place of the page.
void WebEngineTest::aPageIsLoadedWhateverItsStatus_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("title");
    // The verification page answers 403 but shows the site's own page, so it counts as loaded. A
    // bodyless 404 becomes the engine's error page and a refused connection leaves no page, so
    // both count as failed.
    QTest::newRow("the site's check, with 403")
        << QStringLiteral("https://www.douban.com") + EngineEnvironment::kVerificationPath << true << "禁止访问";
    QTest::newRow("a missing page, with 404") << "https://movie.douban.com/celebrity/1000010/" << true << "页面不存在";
    QTest::newRow("404 without a body") << "https://movie.douban.com/subject/7777777/" << false << "";
    QTest::newRow("a refused connection")
        << QStringLiteral("https://%1/").arg(EngineEnvironment::kRefusedHost) << false << "";
}

void WebEngineTest::aPageIsLoadedWhateverItsStatus()
{
    QFETCH(QString, url);
    QFETCH(bool, loaded);
    QFETCH(QString, title);
    // The view takes a callback that supplies the API and owns the model, which is reached again
    // through view.model().
    DoubanCollectView view([this] { return m_server->api(); }, engineModel());
    view.resize(DoubanCollectView::kMinWidth, DoubanCollectView::kMinHeight);
    view.show();
    DoubanModel *model = view.model();
    // The result of open, loadFailed, the failedNotice and the web view must all agree: the notice
    // shows in place of the page only when nothing of the site loaded.
    QCOMPARE(open(*model, url), loaded);
    QCOMPARE(model->web()->loadFailed(), !loaded);
    QCOMPARE(namedChild<QWidget>(&view, QStringLiteral("failedNotice"))->isVisible(), !loaded);
    QCOMPARE(model->web()->view()->isVisible(), loaded);
    if (loaded)
        QCOMPARE(model->pageTitle(), title);
}

// A missing person's page is read (and is no person page); the site's check stops the run at once and stays open
// for the user, the people after it left for the next run.
void WebEngineTest::theBatchReadsWhatTheSiteSends()
{
    FixtureSite *site = EngineEnvironment::site();
    // Visits of the missing person's other page and of the person after the check.
    const auto visits = [site] {
        return std::make_pair(site->count(kMovie, QStringLiteral("/celebrity/1000010/")),
                              site->count(kMain, QStringLiteral("/personage/1000009/")));
    };
    const auto before = visits();
    auto model = engineModel();
    // The order matters: 1000004 succeeds, 1000010 is read as no person page, 1000007 reaches the
    // site's verification page, and 1000009 after it is left untouched.
    const NeedDetailList need{
        {"1000004", "演员丁", ""}, {"1000010", "演员辛", ""}, {"1000007", "演员壬", ""}, {"1000009", "演员庚", ""}};
    model->setNeedDetail(need);
    bool ended = false;
    model->collectAllMissing(m_server->api(), [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 60000));
    QCOMPARE(model->message(), QStringLiteral("补采完成：成功 1 位，1 位没成功\n⏸ "
                                              "豆瓣要求验证：当前页面页面要求验证，请先在窗口里手动完成。"
                                              "请在窗口里手动完成，然后点“补采全部”继续（已补的不会重复）\n"
                                              "没成功：演员辛（这个页面不是影人页（页面不存在））"));
    QCOMPARE(model->messageKind(), 2);
    // Only the successful first entry leaves the list; the failed entry, the one that hit the
    // check and the one after it stay for the next run.
    QCOMPARE(model->needDetail(), need.mid(1));
    // The failed 1000010 gets no second try at /celebrity/, and 1000009 is never visited.
    QCOMPARE(visits(), before);
    // The browser is left on the verification page so the user can complete it there, and that
    // page counts as a loaded page.
    QCOMPARE(model->web()->url(),
             QUrl(QStringLiteral("https://www.douban.com") + EngineEnvironment::kVerificationPath));
    QVERIFY(!model->web()->loadFailed());
}

void WebEngineTest::callsAnswerOrFail_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The script sets window.__x, and the body receives each argument under its key, so opts.n is
    // 7 and the answer is v7.
    QTest::newRow("a text") << "window.__x = 'v';"
                            << "return window.__x + opts.n;"
                            << "v7"
                            << "";
    // Only a string result comes back as text; a number gives no text and no error.
    QTest::newRow("no text") << ""
                             << "return 5;"
                             << "<none>"
                             << "";
    // The thrown message becomes the error as it is.
    QTest::newRow("a throw") << ""
                             << "throw new Error('坏了');"
                             << "<none>"
                             << "坏了";
    // A script that does not parse never reports that it started, so the run's own callback fails
    // the call with the not-started text.
    QTest::newRow("a script that does not parse") << "function ("
                                                  << "return 'x';"
                                                  << "<none>"
                                                  << "页面脚本没能运行";
    // A promise that never settles is ended by the 1500 ms call limit set in the test.
    QTest::newRow("never answers") << ""
                                   << "await new Promise(function () {}); return 'x';"
                                   << "<none>"
                                   << "页面太久没有给出结果，这次读取已中止";
}

void WebEngineTest::callsAnswerOrFail()
{
    QFETCH(QString, script);
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(QString, error);
    // A bare browser with no model, so that callAsync is checked on its own.
    WebEngineBrowser browser(&DoubanSites::isAllowed);
    browser.setCallLimit(1500);
    std::optional<bool> loaded;
    connect(&browser, &Browser::loadEnded, this, [&](bool ok) { loaded = ok; });
    // The call waits for the load to end, because a load start fails every pending call.
    browser.load(QUrl(QStringLiteral("https://movie.douban.com/")));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 20000);
    std::optional<std::pair<QString, QString>> got;
    // args maps the name opts to an object, which the body then reaches as opts.
    browser.callAsync(script, body, {{"opts", QJsonObject{{"n", 7}}}},
                      [&](const std::optional<QString> &value, const QString &why) {
                          got = std::make_pair(value.value_or(QStringLiteral("<none>")), why);
                      });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
    QCOMPARE(got->first, text);
    QCOMPARE(got->second, error);
}

int main(int argc, char **argv)
{
    // The web engine needs shared OpenGL contexts, and this attribute must be set before
    // QApplication is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The organization and application names give QSettings a store of its own for this test.
    QCoreApplication::setOrganizationName(QStringLiteral("tavo-collector-test"));
    QCoreApplication::setApplicationName(QStringLiteral("engine-test"));
    // prepare sets the engine flags in the environment before the first page is made, which the
    // engine needs in order to pick them up.
    EngineEnvironment::prepare();
    WebEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_engine_test.moc"
