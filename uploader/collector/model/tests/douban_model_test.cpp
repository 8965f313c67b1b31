/*
 * Checks the model's own behaviour outside the collection flows. It covers the max-people setting
 * and its default, and how progress messages from the page turn into a value and a text. It also
 * covers which addresses the model will load and how it mirrors the fake browser's page. The rest
 * covers how each open-and-wait is ended by its own load or timer, how page-script text becomes a
 * JSON object, and the image user-agent fallback. Each test builds a fresh harness after init has
 * emptied the settings.
 */
#include "collector_harness.h"

#include <QElapsedTimer>
#include <QVariantMap>

using namespace tavo::test;

class DoubanModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { isolateSettings(); }
    void maxPeopleComesFromTheSettings_data();
    void maxPeopleComesFromTheSettings();
    void settingMaxPeopleStoresIt();
    void progressMessagesFillSeventyPercent_data();
    void progressMessagesFillSeventyPercent();
    void opensTheStartPageAndOnlyAllowedAddresses();
    void mirrorsTheBrowser();
    void aTimerEndsOnlyItsOwnWait();
    void refusedAddressesEndTheWaitAtOnce();
    void pageScriptResults_data();
    void pageScriptResults();
    void userAgentFallsBack();
};

// Missing, zero and negative stored values all give the default 30; positive values are returned
// as stored.
void DoubanModelTest::maxPeopleComesFromTheSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QVariant() << 30;
    QTest::newRow("zero") << QVariant(0) << 30;
    QTest::newRow("negative") << QVariant(-5) << 30;
    QTest::newRow("five") << QVariant(5) << 5;
    QTest::newRow("sixty") << QVariant(60) << 60;
}

void DoubanModelTest::maxPeopleComesFromTheSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    // The value is written before the harness, and with it the model, is created.
    if (stored.isValid())
        QSettings().setValue(DoubanModel::kMaxPeopleKey, stored);
    CollectorHarness h;
    QCOMPARE(h.model->maxPeople(), expected);
}

// setMaxPeople stores and returns even 0, yet a model created afterwards reads that stored 0 as
// the default 30.
void DoubanModelTest::settingMaxPeopleStoresIt()
{
    {
        CollectorHarness h;
        h.model->setMaxPeople(0);
        QCOMPARE(h.model->maxPeople(), 0);
        QCOMPARE(QSettings().value(DoubanModel::kMaxPeopleKey).toInt(), 0);
    }
    CollectorHarness later;
    QCOMPARE(later.model->maxPeople(), 30);
    later.model->setMaxPeople(45);
    QCOMPARE(QSettings().value(DoubanModel::kMaxPeopleKey).toInt(), 45);
}

// Page progress fills at most 0.7: done/total × 0.7, so 3 of 10 gives 0.21. Done beyond total is
// capped at 0.7. With no total, done itself is scaled, so 0.5 gives 0.35. Zero total or texts
// instead of numbers give 0 with empty text, and a body that is not a map changes nothing.
void DoubanModelTest::progressMessagesFillSeventyPercent_data()
{
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 of 10") << QVariant(QVariantMap{{"done", 3}, {"total", 10}, {"msg", "读取影人资料"}}) << 0.21
                             << "读取影人资料";
    QTest::newRow("0 of 0") << QVariant(QVariantMap{{"done", 0}, {"total", 0}}) << 0.0 << "";
    QTest::newRow("done beyond total") << QVariant(QVariantMap{{"done", 12}, {"total", 10}, {"msg", "x"}}) << 0.7
                                       << "x";
    QTest::newRow("no total") << QVariant(QVariantMap{{"done", 0.5}, {"msg", "y"}}) << 0.35 << "y";
    QTest::newRow("texts instead of numbers")
        << QVariant(QVariantMap{{"done", "3"}, {"total", "10"}, {"msg", 5}}) << 0.0 << "";
    QTest::newRow("not a map") << QVariant(QStringLiteral("progress")) << -1.0 << "unchanged";
}

void DoubanModelTest::progressMessagesFillSeventyPercent()
{
    QFETCH(QVariant, body);
    QFETCH(double, value);
    QFETCH(QString, text);
    CollectorHarness h;
    // A state of -1 and "unchanged" shows whether a progress message was applied at all.
    h.model->setProgress(QStringLiteral("unchanged"), -1);
    h.web->sendProgress(body);
    QVERIFY(qAbs(h.model->progressValue() - value) < 1e-9);
    QCOMPARE(h.model->progressText(), text);
}

// Only https addresses on allowed hosts are loaded. Blank search text loads nothing, and search
// text is trimmed before it goes into the search address.
void DoubanModelTest::opensTheStartPageAndOnlyAllowedAddresses()
{
    CollectorHarness h;
    QCOMPARE(h.web->loads, QList<QUrl>{QUrl(QStringLiteral("https://movie.douban.com/"))});
    h.model->load(QStringLiteral("http://movie.douban.com/"));
    h.model->load(QStringLiteral("https://evildouban.com/"));
    h.model->load(QStringLiteral("javascript:alert(1)"));
    h.model->search(QStringLiteral("  \n\t "));
    QCOMPARE(h.web->loads.size(), 1);
    h.model->search(QStringLiteral(" 星际穿越 "));
    QCOMPARE(h.web->loads.size(), 2);
    QCOMPARE(h.web->loads.last().toString(QUrl::FullyDecoded),
             QStringLiteral("https://search.douban.com/movie/subject_search?search_text=星际穿越"));
}

void DoubanModelTest::mirrorsTheBrowser()
{
    CollectorHarness h;
    h.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")), QStringLiteral("测试 (豆瓣)"));
    QVERIFY(h.model->onMoviePage());
    QVERIFY(!h.model->onPersonPage());
    QCOMPARE(h.model->pageTitle(), QStringLiteral("测试 (豆瓣)"));
    h.web->setPage(QUrl(QStringLiteral("https://www.douban.com/personage/27260288/")));
    QVERIFY(!h.model->onMoviePage());
    QVERIFY(h.model->onPersonPage());
}

void DoubanModelTest::aTimerEndsOnlyItsOwnWait()
{
    CollectorHarness h;
    // A first pacing value of 600 is what the elapsed-time check below relies on.
    h.model->setPacing({600, 0, 0, 0, 0});
    // Loads now stay open until endLoad is called.
    h.web->autoFinish = false;
    std::optional<bool> first, second;
    h.model->openAndWait(QStringLiteral("https://www.douban.com/personage/1000001/"), [&](bool ok) { first = ok; });
    QTest::qWait(100);
    h.web->endLoad(true);
    QCOMPARE(first, std::optional<bool>(true));

    // The first wait's timer is still pending when the second wait starts.
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    h.model->openAndWait(QStringLiteral("https://www.douban.com/personage/1000002/"), [&](bool ok) { second = ok; });
    // The first wait's timer runs out meanwhile; the second wait keeps its own time.
    QTest::qWait(400);
    QVERIFY(!second);
    QVERIFY(QTest::qWaitFor([&] { return second.has_value(); }, 2000));
    QCOMPARE(second, std::optional<bool>(false));
    // The second wait fails on its own timer, measured from its own start rather than the first
    // wait's.
    QVERIFY(clock.elapsed() >= 550);
}

// A refused address reports false at once, before returning, and loads nothing. An allowed address
// that fails to load reports false later, from the event loop.
void DoubanModelTest::refusedAddressesEndTheWaitAtOnce()
{
    CollectorHarness h;
    const int loads = int(h.web->loads.size());
    std::optional<bool> result;
    h.model->openAndWait(QStringLiteral("http://www.douban.com/personage/1000001/"), [&](bool ok) { result = ok; });
    QCOMPARE(result, std::optional<bool>(false));
    QCOMPARE(h.web->loads.size(), loads);

    h.web->failing.append(QUrl(QStringLiteral("https://www.douban.com/personage/1000001/")));
    result.reset();
    h.model->openAndWait(QStringLiteral("https://www.douban.com/personage/1000001/"), [&](bool ok) { result = ok; });
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    QCOMPARE(result, std::optional<bool>(false));
}

// Only text that parses as a JSON object yields an object; arrays, non-JSON text and no text give
// none, and the error string is passed on unchanged.
void DoubanModelTest::pageScriptResults_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("object");
    QTest::newRow("object text") << QVariant(QStringLiteral("{\"ok\":true}")) << "" << true;
    QTest::newRow("array text") << QVariant(QStringLiteral("[1,2]")) << "" << false;
    QTest::newRow("not JSON") << QVariant(QStringLiteral("undefined")) << "" << false;
    QTest::newRow("no text") << QVariant() << "" << false;
    QTest::newRow("failed") << QVariant() << "TypeError: x is undefined" << false;
}

void DoubanModelTest::pageScriptResults()
{
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    QFETCH(bool, object);
    CollectorHarness h;
    h.web->answer = [&](const FakeBrowser::Call &, Browser::CallDone done) {
        done(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt, error);
    };
    std::optional<std::pair<std::optional<QJsonObject>, QString>> got;
    h.model->runPageScript(QStringLiteral("return 1"), {},
                           [&](const std::optional<QJsonObject> &r, const QString &e) { got = std::make_pair(r, e); });
    QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 2000));
    QCOMPARE(got->first.has_value(), object);
    QCOMPARE(got->second, error);
}

// The image user agent is the browser's own, and when the browser reports an empty one the model's
// fallback constant is used.
void DoubanModelTest::userAgentFallsBack()
{
    CollectorHarness h;
    QString ua;
    h.model->imageUserAgent([&](const QString &value) { ua = value; });
    QTRY_COMPARE(ua, QStringLiteral("FakeAgent/1.0"));
    h.web->userAgent.clear();
    ua.clear();
    h.model->imageUserAgent([&](const QString &value) { ua = value; });
    QTRY_COMPARE(ua, DoubanModel::kFallbackUserAgent);
}

QTEST_GUILESS_MAIN(DoubanModelTest)
#include "douban_model_test.moc"
