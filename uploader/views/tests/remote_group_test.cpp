// The remote-agent section: switch, name, folder, status line and heartbeat dot over a real Remote.
#include "qt/kit/theme.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/heartbeat_dot.h"
#include "uploader/components/switch_toggle.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/views/remote_group.h"
#include "uploader/views/tests/fake_picker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tavo::test;

namespace {

class GroupFixture : public QueueFixture
{
public:
    GroupFixture()
    {
        remote = std::make_unique<Remote>();
        group = std::make_unique<RemoteGroup>(remote.get());
        group->resize(262, 300);
        group->show();
    }
    ~GroupFixture() { remote->stop(); }

    std::unique_ptr<Remote> remote;
    std::unique_ptr<RemoteGroup> group;
};

}  // namespace

class RemoteGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void switchedOffShowsOnlyTheSwitchAndTheExplanation()
    {
        GroupFixture f;
        QVERIFY(!f.group->toggle()->isChecked());
        QVERIFY(!f.group->details()->isVisible());
        QCOMPARE(f.group->toggle()->text(), QStringLiteral("接受后台远程转码"));
        QTest::keyClick(f.group->toggle(), Qt::Key_Space);
        QVERIFY(f.remote->enabled());
        QCOMPARE(QSettings().value(QStringLiteral("remote.enabled")).toBool(), true);
        QVERIFY(f.group->nameField()->isVisible());
        QVERIFY(f.group->folderButton()->isVisible());
        // Without a login the agent has nothing to say yet.
        QVERIFY(!f.group->statusRow()->isVisible());
        QCOMPARE(f.group->folderButton()->text(), QStringLiteral("选择监控文件夹"));
        QTest::keyClick(f.group->toggle(), Qt::Key_Space);
        QVERIFY(!f.remote->enabled());
        QVERIFY(!f.group->details()->isVisible());
    }

    void statusTextsFollowTheAgent()
    {
        GroupFixture f;
        f.remote->apply(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("tok"));
        f.group->toggle()->click();
        QVERIFY(f.group->statusRow()->isVisible());
        QCOMPARE(f.group->statusLabel()->text(), QStringLiteral("请先选择监控文件夹"));
        f.remote->setFolder(f.home.path() + QStringLiteral("/gone"));
        QCOMPARE(f.group->statusLabel()->text(), QStringLiteral("监控文件夹不存在，请重新选择"));
        QCOMPARE(f.group->folderButton()->text(), QStringLiteral("更换"));
        QCOMPARE(f.group->folderLabel()->fullText(), QStringLiteral("gone"));
        QCOMPARE(f.group->dot()->color(), Theme::bad());
        f.group->toggle()->click();
        QVERIFY(!f.group->statusRow()->isVisibleTo(f.group.get()));
    }

    void folderComesFromThePanel()
    {
        tavo::test::FakePicker picker;
        GroupFixture f;
        f.remote->setEnabled(true);
        QTest::mouseClick(f.group->folderButton(), Qt::LeftButton);
        QCOMPARE(picker.asked,
                 QStringList{Remote::kFolderPanelButton + QLatin1Char('|') + Remote::kFolderPanelMessage});
        QCOMPARE(f.remote->folder(), QString());
        QCOMPARE(f.group->folderButton()->text(), QStringLiteral("选择监控文件夹"));
        picker.answer = f.videos();
        QTest::mouseClick(f.group->folderButton(), Qt::LeftButton);
        QCOMPARE(f.remote->folder(), f.videos());
        QCOMPARE(QSettings().value(QStringLiteral("remote.folder")).toString(), f.videos());
        QCOMPARE(f.group->folderLabel()->fullText(), QStringLiteral("videos"));
    }

    // The folder button leads its row, with or without a folder name after it.
    void folderButtonLeadsItsRow()
    {
        GroupFixture f;
        f.remote->setEnabled(true);
        QApplication::processEvents();
        QWidget *row = f.group->folderButton()->parentWidget();
        QVERIFY(row->width() > f.group->folderButton()->width() + 40);
        QCOMPARE(f.group->folderButton()->x(), 0);
        f.remote->setFolder(f.videos());
        QApplication::processEvents();
        QCOMPARE(f.group->folderButton()->x(), 0);
        QCOMPARE(f.group->folderLabel()->x(), f.group->folderButton()->width() + 8);
    }

    void nameIsStoredAsTyped()
    {
        GroupFixture f;
        f.remote->setEnabled(true);
        f.group->nameField()->clear();
        QTest::keyClicks(f.group->nameField(), QStringLiteral("studio-2"));
        QCOMPARE(f.remote->name(), QStringLiteral("studio-2"));
        f.group->nameField()->setText(QStringLiteral("剪辑机"));
        QCOMPARE(f.remote->name(), QStringLiteral("剪辑机"));
        QCOMPARE(QSettings().value(QStringLiteral("remote.name")).toString(), QStringLiteral("剪辑机"));
        // Text set without typing, as assistive tools do, counts too.
        f.group->nameField()->setText(QStringLiteral("<i>机房</i>"));
        QCOMPARE(f.remote->name(), QStringLiteral("<i>机房</i>"));
    }

    void dotColourByHeartbeatAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("green");
        QTest::newRow("fresh") << 0 << true;
        QTest::newRow("89 s") << 89 << true;
        QTest::newRow("90 s") << 90 << false;
        QTest::newRow("an hour") << 3600 << false;
        QTest::newRow("none") << -1 << false;
    }
    void dotColourByHeartbeatAge()
    {
        QFETCH(int, age);
        QFETCH(bool, green);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::optional<QDateTime> beat = age < 0 ? std::nullopt : std::optional(now.addSecs(-age));
        QCOMPARE(HeartbeatDot::colorFor(beat, now), green ? Theme::ok() : Theme::bad());
    }

    void dotTurnsRedWhileTheAgentIsQuiet()
    {
        HeartbeatDot dot;
        QDateTime now = QDateTime::currentDateTimeUtc();
        dot.setClock([&now] { return now; });
        dot.setRecheckInterval(20);
        dot.setLastBeat(now.addSecs(-80));
        QCOMPARE(dot.color(), Theme::ok());
        now = now.addSecs(15);
        QTRY_COMPARE(dot.color(), Theme::bad());
    }
};

QTEST_MAIN(RemoteGroupTest)
#include "remote_group_test.moc"
