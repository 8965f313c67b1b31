#include "collector_harness.h"

using namespace tavo::test;

namespace {

const QString kPersonPage = QStringLiteral("https://www.douban.com/personage/1000005/");
const QString kPhoto = QStringLiteral("https://img1.doubanio.com/view/personage/raw/public/p5.jpg");

// Builds the object the page script returns: ok, the person, the labels it could not read, and the
// photo URL. outline is null unless withOutline is set, and then carries the title, headings and
// colon lines that the report is built from.
QJsonObject readPerson(const QStringList &missing = {}, bool withOutline = false)
{
    QJsonObject r{{"ok", true},
                  {"person", person("1000005", "演员戊", kPhoto)},
                  {"missing", QJsonArray::fromStringList(missing)},
                  {"photo_url", kPhoto}};
    // The expected report further down shows how these are joined: headings with " / " and colon
    // lines with " | ".
    r.insert("outline", withOutline ? QJsonValue(QJsonObject{{"title", "演员戊 - 豆瓣电影"},
                                                             {"heads", QJsonArray{"演员戊", "影人简介"}},
                                                             {"colon", QJsonArray{"职业: 演员", "星座: 白羊座"}}})
                                    : QJsonValue(QJsonValue::Null));
    return r;
}

}  // namespace

class PersonCollectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { isolateSettings(); }
    void refusesOffAPersonPage();
    void savesThePersonAndLeavesTheList();
    void missingItemsWriteTheOutlineReport();
    void noPhotoSavedWhenTheServerSaysSo();
    void refusalsAndFailures_data();
    void refusalsAndFailures();
};

void PersonCollectionTest::refusesOffAPersonPage()
{
    CollectorHarness h;
    h.web->setPage(QUrl(QStringLiteral("https://movie.douban.com/subject/1234567/")));
    QVERIFY(h.collectPerson());
    QCOMPARE(h.model->message(), QStringLiteral("请先打开某位演员 / 导演的页面（网址形如 …/personage/数字/）"));
    QCOMPARE(h.model->messageKind(), 2);
    QVERIFY(!h.model->busy());
    // The page script is never called, because the address alone decides the refusal: a subject
    // page is not a personage page.
    QVERIFY(h.web->calls.isEmpty());
}

void PersonCollectionTest::savesThePersonAndLeavesTheList()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kPersonPage));
    // The same id appears twice; both entries are expected to go, leaving only 1000006.
    h.model->setNeedDetail({{"1000005", "演员戊", "a"}, {"1000006", "演员己", "b"}, {"1000005", "演员戊", "c"}});
    // The earlier report is expected to survive, because nothing is missing in this reply.
    h.model->setLastOutline(QStringLiteral("上次的报告"));
    // The photo is served as 400 bytes. The server is expected to store those 400 bytes as the
    // person's photo while keeping photo_url out of the person record.
    h.pictures->images.insert(kPhoto, pngLike(400));
    h.answerWith(readPerson());
    QVERIFY(h.collectPerson());
    QCOMPARE(h.web->calls.first().body, QStringLiteral("return JSON.stringify(await window.__tavoCollectPerson())"));
    QCOMPARE(h.model->message(), QStringLiteral("已保存影人「演员戊」的资料，头像已保存"));
    QCOMPARE(h.model->messageKind(), 1);
    QCOMPARE(h.model->needDetail(), (NeedDetailList{{"1000006", "演员己", "b"}}));
    QCOMPARE(h.model->lastOutline(), QStringLiteral("上次的报告"));
    QCOMPARE(h.server.imageBytes(QStringLiteral("photo"), QStringLiteral("1000005")), 400);
    QVERIFY(!h.server.person(QStringLiteral("1000005")).contains("photo_url"));
    QVERIFY(!h.model->busy());
    QCOMPARE(h.model->progressValue(), 1.0);
}

void PersonCollectionTest::missingItemsWriteTheOutlineReport()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kPersonPage));
    h.model->setNeedDetail({{"1000005", "演员戊", "a"}});
    // The person is still saved and leaves the list, but the missing labels raise the kind to 2
    // and write a fresh outline report. No image is registered, so the message says there is no
    // photo.
    h.answerWith(readPerson({QStringLiteral("出生地"), QStringLiteral("简介")}, true));
    QVERIFY(h.collectPerson());
    QCOMPARE(h.model->message(), QStringLiteral("已保存影人「演员戊」的资料，没有头像\n⚠ 这一页没认出：出生地、简介\n"
                                                "点下面的“复制页面结构”，发给我，我对着真实页面改。"));
    QCOMPARE(h.model->messageKind(), 2);
    QCOMPARE(h.model->lastOutline(),
             QStringLiteral("【演员戊】没认出：出生地、简介\n  标题：演员戊 - 豆瓣电影\n"
                            "  小标题：演员戊 / 影人简介\n  带冒号的行：职业: 演员 | 星座: 白羊座\n"));
    QVERIFY(h.model->needDetail().isEmpty());
}

void PersonCollectionTest::noPhotoSavedWhenTheServerSaysSo()
{
    CollectorHarness h;
    h.web->setPage(QUrl(kPersonPage));
    h.pictures->images.insert(kPhoto, pngLike(400));
    h.answerWith(readPerson());
    // The image is available, yet the message reports no photo, so the photo step depends on the
    // server's reply to the person save.
    scriptReply(h.server, "/api/meta/person", QStringLiteral("{}"));
    QVERIFY(h.collectPerson());
    QCOMPARE(h.model->message(), QStringLiteral("已保存影人「演员戊」的资料，没有头像"));
}

void PersonCollectionTest::refusalsAndFailures_data()
{
    // result is the raw string the page call returns; an empty one means the normal readPerson
    // reply, with the session column choosing the account.
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::newRow("no object") << "null"
                               << ""
                               << "没有读到内容（页面还没加载完？）" << 3;
    QTest::newRow("verification")
        << R"({"ok":false,"blocked":true,"reason":"当前页面页面要求验证，请先在窗口里手动完成"})"
        << ""
        << "当前页面页面要求验证，请先在窗口里手动完成" << 2;
    // A reason that is not a string gives the generic failure text.
    QTest::newRow("refusal without reason") << R"({"ok":false,"reason":7})"
                                            << ""
                                            << "采集失败" << 3;
    QTest::newRow("no person") << R"({"ok":true})"
                               << ""
                               << "没有读到影人资料" << 3;
    // An id that is a number, not a string, counts as no person.
    QTest::newRow("person without id") << R"({"ok":true,"person":{"douban_id":5,"name":"x"}})"
                                       << ""
                                       << "没有读到影人资料" << 3;
    QTest::newRow("expired login") << ""
                                   << "expired"
                                   << "采集失败：未登录或登录已过期" << 3;
    QTest::newRow("missing permission") << "" << MetaStandIn::kUploaderOnly << "这个账号没有“采集和管理资料库”权限"
                                        << 3;
}

void PersonCollectionTest::refusalsAndFailures()
{
    QFETCH(QString, result);
    QFETCH(QString, session);
    QFETCH(QString, message);
    QFETCH(int, kind);
    CollectorHarness h;
    h.web->setPage(QUrl(kPersonPage));
    h.model->setNeedDetail({{"1000005", "演员戊", "a"}});
    if (result.isEmpty())
        h.answerWith(readPerson());
    else
        h.web->answer = [result](const FakeBrowser::Call &, Browser::CallDone done) { done(result, {}); };
    if (session == "expired")
        h.server.state().accounts.expire(true);
    // An empty session and "expired" both use the collector account; any other value is passed as
    // the session itself.
    QVERIFY(h.collectPerson(session.isEmpty() || session == "expired" ? MetaStandIn::kCollector : session));
    QCOMPARE(h.model->message(), message);
    QCOMPARE(h.model->messageKind(), kind);
    // Every refusal and failure leaves the need-detail list as it was.
    QCOMPARE(h.model->needDetail().size(), 1);
    QVERIFY(!h.model->busy());
    QVERIFY(h.model->progressText().isEmpty());
}

QTEST_GUILESS_MAIN(PersonCollectionTest)
#include "person_collection_test.moc"
