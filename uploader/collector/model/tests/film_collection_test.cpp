/*
 * Drives the model's single-film collection. The flow goes from the film-page check through the
 * library's has-check and the page script to the ingest post with its images, and ends in the
 * summary message. finished builds a page-script result in the shape the model reads, and
 * needEntry builds one need-detail entry. The fake browser answers calls with these, and an
 * in-process server stands in for the library. In some tests scriptReply or a fault replaces the
 * server's next reply, so the summary can be checked against a chosen reply.
 */
#include "collector_harness.h"

using namespace tavo::test;

namespace {

// Its id matches the douban_id that movie() returns, so the library check and the saved record use
// the same film.
const QString kFilmPage = QStringLiteral("https://movie.douban.com/subject/1234567/");

QJsonObject movie(const QString &title = QStringLiteral("测试电影"))
{
    return {{QStringLiteral("douban_id"), QStringLiteral("1234567")}, {QStringLiteral("title"), title}};
}

// poster_url is left out when poster is undefined or null, so a result can lack a poster entirely.
QJsonObject finished(const QJsonArray &people, const QJsonArray &need = {}, const QJsonArray &notes = {},
                     const QJsonValue &poster = QJsonValue())
{
    QJsonObject r{{QStringLiteral("ok"), true},
                  {QStringLiteral("movie"), movie()},
                  {QStringLiteral("people"), people},
                  {QStringLiteral("notes"), notes},
                  {QStringLiteral("need_detail"), need}};
    if (!poster.isUndefined() && !poster.isNull())
        r.insert(QStringLiteral("poster_url"), poster);
    return r;
}

// why is left out when undefined, so a test can check the reason the model fills in itself.
QJsonObject needEntry(const QString &id, const QString &name, const QJsonValue &why = QJsonValue::Undefined)
{
    QJsonObject e{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    if (!why.isUndefined())
        e.insert(QStringLiteral("why"), why);
    return e;
}

}  // namespace

class FilmCollectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { isolateSettings(); }
    void refusesWithoutAFilmPageOrWhileBusy();
    void skipsAFilmTheLibraryHas();
    void otherIdsInTheLibraryDoNotStopIt();
    void forceSkipsTheCheckAndAsksToReplace();
    void refusalsAndEmptyResults_data();
    void refusalsAndEmptyResults();
    void savesTheFilmWithItsPeopleAndImages();
    void summaryFollowsTheReply_data();
    void summaryFollowsTheReply();
    void aStoppedCollectionIsSavedAndEmptiesTheList();
    void portraitsStopAtTheImageBudget();
    void failures_data();
    void failures();
};

// Without a film page the model refuses with a kind-2 message. While busy it keeps the old
// message, runs no script and never asks the library.
void FilmCollectionTest::refusesWithoutAFilmPageOrWhileBusy()
{
    CollectorHarness h;
    QVERIFY(h.collect());
    QCOMPARE(h.model->message(),
             QStringLiteral("请先在窗口里打开某部影片的详情页（网址形如 movie.douban.com/subject/数字/）"));
    QCOMPARE(h.model->messageKind(), 2);
    QVERIFY(!h.model->busy());

    h.web->setPage(QUrl(kFilmPage));
    h.model->say(QStringLiteral("旧消息"), 1);
    h.model->setBusy(true);
    QVERIFY(h.collect());
    QCOMPARE(h.model->message(), QStringLiteral("旧消息"));
    QVERIFY(h.web->calls.isEmpty());
    QCOMPARE(h.server.requests("/api/meta/has"), 0);
}

// A film the library already has ends the flow before any page script, with a kind-1 message and
// cleared progress text.
void FilmCollectionTest::skipsAFilmTheLibraryHas()
{
    CollectorHarness h;
    h.server.state().meta.putFilm("1234567", {{"title", "测试电影"}}, "");
    h.web->setPage(QUrl(kFilmPage));
    QVERIFY(h.collect());
    QCOMPARE(h.model->message(), QStringLiteral("这部已经采集过了（资料库里已有），已跳过，没有重复读取和上传。\n"
                                                "需要重新采集的话，勾选下面的“已采集过的也重新采集”再点一次。"));
    QCOMPARE(h.model->messageKind(), 1);
    QVERIFY(h.web->calls.isEmpty());
    QVERIFY(!h.model->busy());
    QVERIFY(h.model->progressText().isEmpty());
}

// Only the film's own id counts in the has-check. The max-people setting reaches the page script
// as opts.maxPeople.
void FilmCollectionTest::otherIdsInTheLibraryDoNotStopIt()
{
    CollectorHarness h;
    h.server.state().meta.putFilm("7654321", {{"title", "别的电影"}}, "");
    h.web->setPage(QUrl(kFilmPage));
    h.model->setMaxPeople(7);
    h.answerWith(finished({}));
    QVERIFY(h.collect());
    QCOMPARE(h.web->calls.size(), 1);
    QCOMPARE(h.web->calls.first().body, QStringLiteral("return JSON.stringify(await window.__tavoCollect(opts))"));
    QCOMPARE(h.web->calls.first().args, QJsonObject({{"opts", QJsonObject{{"maxPeople", 7}}}}));
    QCOMPARE(h.server.film(QStringLiteral("1234567")).value("title").toString(), QStringLiteral("测试电影"));
}

// force skips the has request and posts with a replace request, so the stored title changes to the
// newly read one.
void FilmCollectionTest::forceSkipsTheCheckAndAsksToReplace()
{
    CollectorHarness h;
    h.server.state().meta.putFilm("1234567", {{"title", "旧标题"}}, "");
    h.web->setPage(QUrl(kFilmPage));
    h.answerWith(finished({}));
    QVERIFY(h.collect(true));
    QCOMPARE(h.server.requests("/api/meta/has"), 0);
    // Without ?force=1 the stand-in keeps its record and answers "skipped".
    QCOMPARE(h.server.film(QStringLiteral("1234567")).value("title").toString(), QStringLiteral("测试电影"));
    QVERIFY(h.model->message().startsWith(QStringLiteral("已更新《测试电影》")));
}

// Each of these stops before any ingest and clears progress. Verification gets kind 2 plus a hint
// to retry after verifying, the others kind 3, and a refusal without a reason falls back to a
// generic failure text.
void FilmCollectionTest::refusalsAndEmptyResults_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::newRow("no object") << "[]"
                               << "没有读到内容（页面还没加载完？请稍等再点）" << 3;
    QTest::newRow("not on a film page") << R"({"ok":false,"reason":"请先打开影片页"})"
                                        << "请先打开影片页" << 3;
    QTest::newRow("refusal without reason") << R"({"ok":false})"
                                            << "采集失败" << 3;
    QTest::newRow("verification")
        << R"({"ok":false,"blocked":true,"reason":"当前页面页面要求验证，请先在窗口里手动完成，再点采集"})"
        << "当前页面页面要求验证，请先在窗口里手动完成，再点采集\n在窗口里完成验证后，回到影片页再点一次“采集这部”。"
        << 2;
    QTest::newRow("no movie") << R"({"ok":true,"people":[]})"
                              << "没有读到影片资料" << 3;
    QTest::newRow("no title") << R"({"ok":true,"movie":{"douban_id":"1234567","title":""}})"
                              << "没有读到片名。豆瓣页面结构可能变了，或者页面还没加载完。" << 3;
}

void FilmCollectionTest::refusalsAndEmptyResults()
{
    QFETCH(QString, result);
    QFETCH(QString, message);
    QFETCH(int, kind);
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    h.web->answer = [result](const FakeBrowser::Call &, Browser::CallDone done) { done(result, {}); };
    QVERIFY(h.collect());
    QCOMPARE(h.model->message(), message);
    QCOMPARE(h.model->messageKind(), kind);
    QVERIFY(!h.model->busy());
    QVERIFY(h.model->progressText().isEmpty());
    QCOMPARE(h.server.requests("/api/meta/ingest"), 0);
}

// Checks counts, reasons and images together. Of 4 people, 1 has detail_failed, so 3 count as
// detailed. The poster and photo1 are served, while photo3 is asked for but not found.
void FilmCollectionTest::savesTheFilmWithItsPeopleAndImages()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    const QString poster = QStringLiteral("https://img1.doubanio.com/view/photo/l_ratio_poster/public/p1.jpg");
    const QString photo1 = QStringLiteral("https://img1.doubanio.com/view/celebrity/raw/public/p1.jpg");
    const QString photo3 = QStringLiteral("https://img1.doubanio.com/view/celebrity/raw/public/p3.jpg");
    h.pictures->images.insert(poster, pngLike(1000, 'p'));
    h.pictures->images.insert(photo1, pngLike(500, 'a'));
    const QJsonArray people{person("1000001", "导演甲", photo1), person("1000002", "编剧乙"),
                            person("1000003", "演员丙", photo3), person("1000004", "演员丁", {}, true)};
    // The entry without an id is kept by name, the entry that is not an object (5) is dropped, and
    // the entry without why gets the model's default reason.
    const QJsonArray need{needEntry("1000004", "演员丁", "HTTP 404「页面不存在」"), needEntry("1000003", "演员丙"),
                          needEntry("", "无名"), QJsonValue(5)};
    h.answerWith(finished(people, need, {QStringLiteral("脚本提示")}, poster));
    QVERIFY(h.collect());

    QCOMPARE(
        h.model->message(),
        QStringLiteral("已保存《测试电影》：影人 4 位（详细资料 3 位，1 位只存了名字和角色），头像 1 张，海报已保存\n"
                       "⚠ 有 3 位影人没采集到详细资料（生日、性别、简介等）：演员丁、演员丙、无名\n"
                       "可以在窗口里手动点开他们的页面，点“采集这位”补上；或者把下面的提示发给我。\n"
                       "提示：脚本提示"));
    QCOMPARE(h.model->messageKind(), 2);
    QCOMPARE(h.model->needDetail(), (NeedDetailList{{"1000004", "演员丁", "HTTP 404「页面不存在」"},
                                                    {"1000003", "演员丙", "页面读到了但没认出生日、简介等"},
                                                    {"", "无名", "页面读到了但没认出生日、简介等"}}));
    QVERIFY(!h.model->busy());
    QCOMPARE(h.model->progressValue(), 1.0);
    // The poster is asked for first, then portraits in people order; 1000002 has no photo address
    // and is not asked for.
    QCOMPARE(h.pictures->requested, (QStringList{poster, photo1, photo3}));
    QCOMPARE(h.pictures->agents.first(), QStringLiteral("FakeAgent/1.0"));

    const QJsonObject film = h.server.film(QStringLiteral("1234567"));
    QCOMPARE(film.value("title").toString(), QStringLiteral("测试电影"));
    QVERIFY(!film.contains("poster_b64"));
    QCOMPARE(h.server.imageBytes(QStringLiteral("poster"), QStringLiteral("1234567")), 1000);
    QCOMPARE(h.server.imageBytes(QStringLiteral("photo"), QStringLiteral("1000001")), 500);
    QCOMPARE(h.server.imageBytes(QStringLiteral("photo"), QStringLiteral("1000003")), 0);
    // Images travel separately from records: no person record keeps photo_url, detail_failed or
    // photo_b64.
    for (const QString id : {"1000001", "1000002", "1000003", "1000004"}) {
        const QJsonObject p = h.server.person(id);
        QVERIFY2(!p.isEmpty(), qPrintable(id));
        QVERIFY(!p.contains("photo_url"));
        QVERIFY(!p.contains("detail_failed"));
        QVERIFY(!p.contains("photo_b64"));
    }
}

// Counts in the summary come from the server's reply. Detailed people are the reply's count minus
// the failed people, floored at zero, so 2 − 3 shows 0, and counts beyond 64 bits show 0. A reply
// without created reads as an update. Warnings are joined and raise the kind to 2. Eight missing
// people are named in full, while nine name eight plus a trailing marker. A skipped reply gets its
// own message.
void FilmCollectionTest::summaryFollowsTheReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("failedPeople");
    QTest::addColumn<int>("needCount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::newRow("new, all detailed") << R"({"created":true,"people":2,"photos":2,"poster":true})" << 0 << 0
                                       << "已保存《测试电影》：影人 2 位（详细资料 2 位），头像 2 张，海报已保存" << 1;
    QTest::newRow("three of ten by name only")
        << R"({"people":10,"photos":0})" << 3 << 0
        << "已更新《测试电影》：影人 10 位（详细资料 7 位，3 位只存了名字和角色），头像 0 张，没有海报" << 1;
    QTest::newRow("never below zero")
        << R"({"people":2})" << 3 << 0
        << "已更新《测试电影》：影人 2 位（详细资料 0 位，3 位只存了名字和角色），头像 0 张，没有海报" << 1;
    QTest::newRow("numbers beyond 64 bits")
        << R"({"people":1e300,"photos":-1e300})" << 0 << 0
        << "已更新《测试电影》：影人 0 位（详细资料 0 位），头像 0 张，没有海报" << 1;
    QTest::newRow("server warnings")
        << R"({"people":0,"warnings":["甲","乙"]})" << 0 << 0
        << "已更新《测试电影》：影人 0 位（详细资料 0 位），头像 0 张，没有海报\n提示：甲；乙" << 2;
    QTest::newRow("eight missing") << R"({"people":0})" << 0 << 8
                                   << "已更新《测试电影》：影人 0 位（详细资料 0 位），头像 0 张，没有海报\n⚠ 有 8 "
                                      "位影人没采集到详细资料（生日、性别、"
                                      "简介等）：人1、人2、人3、人4、人5、人6、人7、人8\n可以在窗口里手动点开他们的页面"
                                      "，点“采集这位”补上；或者把下面的提"
                                      "示发给我。"
                                   << 2;
    QTest::newRow("nine missing") << R"({"people":0})" << 0 << 9
                                  << "已更新《测试电影》：影人 0 位（详细资料 0 位），头像 0 张，没有海报\n⚠ 有 9 "
                                     "位影人没采集到详细资料（生日、性别、"
                                     "简介等）：人1、人2、人3、人4、人5、人6、人7、人8 "
                                     "等\n可以在窗口里手动点开他们的页面，点“采集这位”补上；或者把下面"
                                     "的提示发给我。"
                                  << 2;
    QTest::newRow("skipped") << R"({"skipped":true,"people":5})" << 0 << 0 << "这部已经采集过了，没有重复保存。" << 1;
}

void FilmCollectionTest::summaryFollowsTheReply()
{
    QFETCH(QString, reply);
    QFETCH(int, failedPeople);
    QFETCH(int, needCount);
    QFETCH(QString, message);
    QFETCH(int, kind);
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    QJsonArray people;
    for (int i = 0; i < failedPeople; ++i)
        people.append(person(QString::number(2000000 + i), QStringLiteral("无详"), {}, true));
    QJsonArray need;
    for (int i = 1; i <= needCount; ++i)
        need.append(needEntry(QString::number(3000000 + i), QStringLiteral("人%1").arg(i), QStringLiteral("x")));
    // A poster is always served here, so only the reply decides whether the summary says a poster
    // was saved.
    QJsonObject result = finished(people, need, {}, QStringLiteral("https://img1.doubanio.com/p.jpg"));
    h.pictures->images.insert(QStringLiteral("https://img1.doubanio.com/p.jpg"), pngLike(300));
    h.answerWith(result);
    scriptReply(h.server, "/api/meta/ingest", reply);
    QVERIFY(h.collect());
    QCOMPARE(h.model->message(), message);
    QCOMPARE(h.model->messageKind(), kind);
}

// A partial result, cut short by verification, is still saved. It empties the earlier need-detail
// list and adds the stop notice and a note that no poster was found.
void FilmCollectionTest::aStoppedCollectionIsSavedAndEmptiesTheList()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    h.model->setNeedDetail({{"1", "旧的", ""}});
    QJsonObject result{{"ok", true},           {"blocked", true},  {"reason", "页面要求验证"},
                       {"partial", true},      {"movie", movie()}, {"people", QJsonArray{person("1000001", "导演甲")}},
                       {"notes", QJsonArray{}}};
    h.answerWith(result);
    QVERIFY(h.collect());
    QVERIFY(h.model->needDetail().isEmpty());
    QCOMPARE(h.model->message(),
             QStringLiteral(
                 "已保存《测试电影》：影人 1 位（详细资料 1 位），头像 0 张，没有海报\n"
                 "⚠ 采集到一半时豆瓣要求验证，已停下，只存了已读到的部分。完成验证后再点一次“采集这部”会补全（同一部会"
                 "更新，不会重复）。\n提示：页面上没有找到海报"));
    QCOMPARE(h.model->messageKind(), 2);
    QVERIFY(!h.server.person(QStringLiteral("1000001")).isEmpty());
}

void FilmCollectionTest::portraitsStopAtTheImageBudget()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    const qsizetype fourMiB = 4 * 1024 * 1024;
    const QString poster = QStringLiteral("https://img1.doubanio.com/poster.jpg");
    h.pictures->images.insert(poster, pngLike(fourMiB));
    QJsonArray people;
    for (int i = 1; i <= 9; ++i) {
        const QString url = QStringLiteral("https://img1.doubanio.com/p%1.jpg").arg(i);
        h.pictures->images.insert(url, pngLike(fourMiB));
        people.append(person(QString::number(1000000 + i), QStringLiteral("人%1").arg(i), url));
    }
    h.answerWith(finished(people, {}, {}, poster));
    QVERIFY(h.collect());
    // 4 MiB of poster and seven portraits make 32 MiB, past the 30 MiB budget: the eighth is not fetched.
    QCOMPARE(h.pictures->requested.size(), 8);
    QVERIFY(h.model->message().endsWith(QStringLiteral("\n提示：图片太多，后面的头像没传")));
    // The over-budget note is added once, not once per portrait left out.
    QCOMPARE(h.model->message().count(QStringLiteral("图片太多")), 1);
    QCOMPARE(h.server.imageBytes(QStringLiteral("photo"), QStringLiteral("1000007")), fourMiB);
    QCOMPARE(h.server.imageBytes(QStringLiteral("photo"), QStringLiteral("1000008")), 0);
}

// Every setup ends with a kind-3 message. scriptRan tells whether the page script ran first. An
// expired login, a missing permission and a bad server address stop before the script, while a
// save error and a script error come after it.
void FilmCollectionTest::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("scriptRan");
    QTest::newRow("expired login") << "expire"
                                   << "登录已过期，请回到主窗口重新登录" << false;
    QTest::newRow("missing permission") << "uploader"
                                        << "这个账号没有“采集和管理资料库”权限，请让管理员在“用户”里给角色勾上。"
                                        << false;
    QTest::newRow("server error on save") << "fail-ingest"
                                          << "采集失败：故障演练：500" << true;
    QTest::newRow("bad server address") << "bad-address"
                                        << "采集失败：服务器地址格式不对" << false;
    QTest::newRow("script failure") << "script"
                                    << "采集失败：页面在读取时跳转或刷新了，这次读取已中止" << true;
}

void FilmCollectionTest::failures()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(bool, scriptRan);
    CollectorHarness h;
    h.web->setPage(QUrl(kFilmPage));
    h.answerWith(finished({}));
    if (setup == "script") {
        // The script fails with no text and an error string, which the model puts after its
        // failure prefix.
        h.web->answer = [](const FakeBrowser::Call &, Browser::CallDone done) {
            done(std::nullopt, QStringLiteral("页面在读取时跳转或刷新了，这次读取已中止"));
        };
    }
    if (setup == "expire")
        h.server.state().accounts.expire(true);
    // A fault with only a path makes the next ingest fail; the expected message shows the status
    // it gives.
    if (setup == "fail-ingest") {
        tavo::devserver::Fault fault;
        fault.Path = "/api/meta/ingest";
        h.server.state().faults.add(fault);
    }
    bool ended = false;
    // An ftp address gives an API the model refuses to use, and the uploader-only session lacks
    // the collect permission.
    auto api = setup == "bad-address" ? std::make_shared<API>(QStringLiteral("ftp://x"), MetaStandIn::kCollector)
               : setup == "uploader"  ? h.server.api(MetaStandIn::kUploaderOnly)
                                      : h.server.api();
    h.model->collect(api, false, [&ended] { ended = true; });
    QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 20000));
    QCOMPARE(h.model->message(), message);
    QCOMPARE(h.model->messageKind(), 3);
    QCOMPARE(!h.web->calls.isEmpty(), scriptRan);
    QVERIFY(!h.model->busy());
    // Failures also leave the model idle with no progress text, like the successful runs.
    QVERIFY(h.model->progressText().isEmpty());
}

QTEST_GUILESS_MAIN(FilmCollectionTest)
#include "film_collection_test.moc"
