/*
 * Drives the model's collect-all-missing batch against a fake browser and checks the summary
 * message, its kind, the people left in the need-detail list and the progress reported.
 * answerBatch reads one plan word per person. It first makes that person's main or movie page
 * fail, or end on another address. It then installs one browser answer that, for whichever person
 * page is open, returns a page-script result shaped by the same word. Last, it hands the model the
 * need-detail list. The answer also records progress and can press stop, so the Script it captures
 * by reference must outlive the whole run.
 */
#include "collector_harness.h"

#include "uploader/collector/model/douban_sites.h"

using namespace tavo::test;

namespace {

// How the page of person i (from 1) behaves, by a word of the test table.
struct Script {
    // One word per person, in need-detail order; a word the answer does not test for, such as
    // "ok", gives a plain successful result.
    QStringList plan;
    // The model's progress value at each page-script call, so entry k is the value just before
    // person k's script runs.
    QList<double> progressSeen;
    QString stopAt;  // the person whose reading presses "停止"
};

// Person i gets id 1000000 + i, e.g. i = 3 gives "1000003"; the answer reverses this by
// subtracting 1000000 from the id it sees.
QString idOf(int i) { return QString::number(1000000 + i); }

void answerBatch(CollectorHarness &h, Script &script)
{
    for (int i = 1; i <= script.plan.size(); ++i) {
        const QString what = script.plan.at(i - 1);
        // Both host addresses are built from the same id, so the failure and final-address entries
        // match the addresses the model loads.
        const QUrl main = *DoubanSites::personPage(idOf(i), false);
        const QUrl movie = *DoubanSites::personPage(idOf(i), true);
        // main-fails breaks only the main host, which leaves the movie host to fall back on;
        // nopage breaks both.
        if (what == "nopage" || what == "main-fails")
            h.web->failing.append(main);
        if (what == "nopage")
            h.web->failing.append(movie);
        // off-person makes both loads end on site pages that carry no person id; the test table
        // expects that person to be reported as a page that would not open.
        if (what == "off-person") {
            h.web->finalAddress.insert(main, QUrl(QStringLiteral("https://www.douban.com/")));
            h.web->finalAddress.insert(movie, QUrl(QStringLiteral("https://movie.douban.com/")));
        }
        // redirect lands the main page on a different id; the answer maps 2000000 back to person
        // 1, and the test row expects a success.
        if (what == "redirect")
            h.web->finalAddress.insert(main, *DoubanSites::personPage(QStringLiteral("2000000"), false));
    }
    // Captures the harness and script by reference, so both must stay alive until the batch's done
    // callback has run.
    h.web->answer = [&h, &script](const FakeBrowser::Call &, Browser::CallDone done) {
        script.progressSeen.append(h.model->progressValue());
        // The person is read from the address the fake browser ends on, not from the address asked
        // for. An address with no id gives i = -1000000 and an empty plan word.
        const QString id = DoubanSites::personID(h.web->url()).value_or(QString());
        const int i = id == "2000000" ? 1 : id.toInt() - 1000000;
        const QString what = script.plan.value(i - 1);
        // Stop is requested during the named person's own call. That person still finishes, and
        // the model has to notice the stop before it starts the next person.
        if (QString::number(i) == script.stopAt)
            h.model->setBatchStop(true);
        const QString name = QStringLiteral("人%1").arg(i);
        // Every successful result carries an outline title, so lastOutline can be checked for a
        // poorly read person.
        QJsonObject r{{"ok", true}, {"person", person(id, name)}, {"outline", QJsonObject{{"title", "T" + name}}}};
        // Three missing labels make the person a failure in the test table, while two still count
        // as saved.
        if (what == "missing3")
            r.insert("missing", QJsonArray{"性别", "出生日期", "出生地"});
        if (what == "missing2")
            r.insert("missing", QJsonArray{"性别", "出生日期"});
        if (what == "blocked")
            r = {{"ok", false}, {"blocked", true}, {"reason", "页面要求验证"}};
        if (what == "refused")
            r = {{"ok", false}, {"reason", "这个页面不是影人页（404）"}};
        if (what == "refused-silently")
            r = {{"ok", false}};
        // noobject answers with JSON text that is not an object, and error answers with no text
        // and an error string. Both return before the normal reply is sent.
        if (what == "noobject")
            return done(QStringLiteral("42"), {});
        if (what == "error")
            return done(std::nullopt, QStringLiteral("页面脚本没能运行"));
        done(QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)), {});
    };
    // The list is set last, once the fakes are ready, with the same ids and the same names 人1, 人2…
    // that the answer rebuilds.
    NeedDetailList need;
    for (int i = 1; i <= script.plan.size(); ++i)
        need.append({idOf(i), QStringLiteral("人%1").arg(i), QStringLiteral("why")});
    h.model->setNeedDetail(need);
}

// Names still in the model's need-detail list after a run, in list order; people saved during the
// run are expected to have left it.
QStringList remainingNames(const DoubanModel &model)
{
    QStringList names;
    for (const NeedDetail &e : model.needDetail())
        names.append(e.name);
    return names;
}

}  // namespace

// Each slot starts from emptied settings through init, so a stored value never carries from one
// test to the next.
class BatchCollectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { isolateSettings(); }
    void doesNothingWhenItCannotStart();
    void runs_data();
    void runs();
    void stopIsSeenBeforeTheNextPerson();
    void progressCountsPeopleStarted();
    void triesTheMovieHostWhenTheMainHostFails();
};

// An empty list, a busy model and an already running batch each end the flow at once. The old
// message stays, no script runs, and only the harness's start-page load is recorded.
void BatchCollectionTest::doesNothingWhenItCannotStart()
{
    CollectorHarness h;
    h.model->say(QStringLiteral("旧消息"), 3);
    // Still true: the done callback runs even when the flow refuses to start.
    QVERIFY(h.collectAllMissing());
    QCOMPARE(h.model->message(), QStringLiteral("旧消息"));
    h.model->setNeedDetail({{"1000001", "人1", ""}});
    h.model->setBusy(true);
    QVERIFY(h.collectAllMissing());
    h.model->setBusy(false);
    h.model->setBatchRunning(true);
    QVERIFY(h.collectAllMissing());
    QCOMPARE(h.model->message(), QStringLiteral("旧消息"));
    QVERIFY(h.web->calls.isEmpty());
    QCOMPARE(h.web->loads.size(), 1);
}

// Columns are the comma-separated plan, the session to post as (empty means the collector
// session), the expected message, the message kind (1 for a full success, 2 for the stops and
// failures below) and the names left, joined by commas.
void BatchCollectionTest::runs_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("remaining");
    QTest::newRow("all saved") << "ok,ok,ok"
                               << ""
                               << "补采完成：成功 3 位" << 1 << "";
    // Verification at person 3 stops the batch, so 2 are saved and 人3 onward stay in the list.
    QTest::newRow("verification at the third of five")
        << "ok,ok,blocked,ok,ok"
        << ""
        << "补采完成：成功 2 位\n⏸ "
           "豆瓣要求验证：页面要求验证。请在窗口里手动完成，然后点“补采全部”继续（已补的不会重复）"
        << 2 << "人3,人4,人5";
    // The missing permission shows on the first post, so none count as saved and both people stay
    // listed.
    QTest::newRow("no permission on the first post")
        << "ok,ok" << MetaStandIn::kUploaderOnly
        << "补采完成：成功 0 位\n⏸ 这个账号没有“采集和管理资料库”权限" << 2 << "人1,人2";
    QTest::newRow("three labels missing is no success")
        << "missing3,missing2"
        << ""
        << "补采完成：成功 1 位，1 位没成功\n没成功：人1（页面读到了但没认出生日、简介等）\n⚠ "
           "有的影人页面读到了但没认出内容。"
           "点下面的“复制页面结构”，发给我，我对着真实页面改。"
        << 2 << "人1";
    // The count says 8, but the failure detail names only the first six people.
    QTest::newRow("eight failures show six")
        << "nopage,nopage,nopage,nopage,nopage,nopage,nopage,nopage"
        << ""
        << "补采完成：成功 0 位，8 "
           "位没成功\n没成功：人1（页面打不开）；人2（页面打不开）；人3（页面打不开）；人4（页面打不开）；"
           "人5（页面打不开）；人6（页面打不开）"
        << 2 << "人1,人2,人3,人4,人5,人6,人7,人8";
    // Each word maps to its own reason. A refusal without a reason and a reply that is not an
    // object get two different fallback texts.
    QTest::newRow("refusals, empty and failed calls")
        << "refused,refused-silently,noobject,error,off-person"
        << ""
        << "补采完成：成功 0 位，5 "
           "位没成功\n没成功：人1（这个页面不是影人页（404））；人2（没读到）；人3（没读到内容）；"
           "人4（页面脚本没能运行）；人5（页面打不开）"
        << 2 << "人1,人2,人3,人4,人5";
    QTest::newRow("a page that redirects to another id") << "redirect"
                                                         << ""
                                                         << "补采完成：成功 1 位" << 1 << "";
}

void BatchCollectionTest::runs()
{
    QFETCH(QString, plan);
    QFETCH(QString, session);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(QString, remaining);
    CollectorHarness h;
    Script script{plan.split(QLatin1Char(',')), {}, {}};
    answerBatch(h, script);
    QVERIFY(h.collectAllMissing(session.isEmpty() ? MetaStandIn::kCollector : session));
    QCOMPARE(h.model->message(), message);
    QCOMPARE(h.model->messageKind(), kind);
    QCOMPARE(remainingNames(*h.model).join(QLatin1Char(',')), remaining);
    QVERIFY(!h.model->batchRunning());
    QVERIFY(!h.model->busy());
    QVERIFY(h.model->batchText().isEmpty());
    // However it ended, a run leaves progress at 1.0, both flags cleared and no batch text.
    QCOMPARE(h.model->progressValue(), 1.0);
    // The report lists the missing labels and the outline's title, with empty sections for the
    // keys the outline lacks.
    if (plan.startsWith("missing3"))
        QCOMPARE(h.model->lastOutline(),
                 QStringLiteral("【人1】没认出：性别、出生日期、出生地\n  标题：T人1\n  小标题：\n  带冒号的行：\n"));
}

// Stop pressed while person 1 is read ends the batch after one call, with 1 saved. Pressed during
// the last person, there is nothing left to skip, so the run reports a plain success of kind 1.
void BatchCollectionTest::stopIsSeenBeforeTheNextPerson()
{
    {
        CollectorHarness h;
        Script script{{"ok", "ok", "ok"}, {}, QStringLiteral("1")};
        answerBatch(h, script);
        QVERIFY(h.collectAllMissing());
        QCOMPARE(h.model->message(), QStringLiteral("补采完成：成功 1 位\n⏸ 已手动停止"));
        QCOMPARE(h.model->messageKind(), 2);
        QCOMPARE(h.web->calls.size(), 1);
    }
    CollectorHarness h;
    Script script{{"ok", "ok"}, {}, QStringLiteral("2")};
    answerBatch(h, script);
    QVERIFY(h.collectAllMissing());
    QCOMPARE(h.model->message(), QStringLiteral("补采完成：成功 2 位"));
    QCOMPARE(h.model->messageKind(), 1);
}

// Progress before person k's script is (k - 1)/4, and the batch text counts k of 4 with that
// person's name.
void BatchCollectionTest::progressCountsPeopleStarted()
{
    CollectorHarness h;
    Script script{{"ok", "ok", "ok", "ok"}, {}, {}};
    answerBatch(h, script);
    QStringList lines;
    // Keeps each distinct non-empty batch text as the model changes, so the first and last lines
    // can be checked.
    connect(h.model.get(), &DoubanModel::changed, this, [&] {
        if (!h.model->batchText().isEmpty() && !lines.contains(h.model->batchText()))
            lines.append(h.model->batchText());
    });
    QVERIFY(h.collectAllMissing());
    QCOMPARE(script.progressSeen, (QList<double>{0.0, 0.25, 0.5, 0.75}));
    QCOMPARE(lines.first(), QStringLiteral("补采影人 1/4：人1"));
    QCOMPARE(lines.last(), QStringLiteral("补采影人 4/4：人4"));
}

// After the main-host load fails, the movie-host address for the same id is loaded and the person
// is still saved; mid(1) drops the start-page load.
void BatchCollectionTest::triesTheMovieHostWhenTheMainHostFails()
{
    CollectorHarness h;
    Script script{{"main-fails"}, {}, {}};
    answerBatch(h, script);
    QVERIFY(h.collectAllMissing());
    QCOMPARE(h.model->message(), QStringLiteral("补采完成：成功 1 位"));
    QCOMPARE(h.web->loads.mid(1), (QList<QUrl>{QUrl(QStringLiteral("https://www.douban.com/personage/1000001/")),
                                               QUrl(QStringLiteral("https://movie.douban.com/celebrity/1000001/"))}));
}

QTEST_GUILESS_MAIN(BatchCollectionTest)
#include "batch_collection_test.moc"
