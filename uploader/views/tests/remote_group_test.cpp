// The remote-agent section: switch, name, folder, status line and heartbeat dot over a real Remote.
#include "qt/kit/testing/named_child.h"
#include "qt/kit/theme.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/heartbeat_dot.h"
#include "uploader/components/switch_toggle.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/queue_fixture.h"
#include "uploader/views/remote_group.h"
#include "uploader/views/tests/fake_picker.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tavo::test;

namespace {

// Puts a real Remote and its group on screen at 262 by 300; folder paths and saved settings come
// from QueueFixture.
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
    // Runs before the members are destroyed, so the agent is stopped while both it and its group
    // still exist.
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
        QVERIFY(!namedChild<SwitchToggle>(f.group, QStringLiteral("toggle"))->isChecked());
        QVERIFY(!namedChild<QWidget>(f.group, QStringLiteral("details"))->isVisible());
        QCOMPARE(namedChild<SwitchToggle>(f.group, QStringLiteral("toggle"))->text(),
                 QStringLiteral("接受后台远程转码"));
        // Space on the focused switch turns the agent on and saves the choice under
        // "remote.enabled".
        QTest::keyClick(namedChild<SwitchToggle>(f.group, QStringLiteral("toggle")), Qt::Key_Space);
        QVERIFY(f.remote->enabled());
        QCOMPARE(QSettings().value(QStringLiteral("remote.enabled")).toBool(), true);
        QVERIFY(namedChild<QLineEdit>(f.group, QStringLiteral("nameField"))->isVisible());
        QVERIFY(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->isVisible());
        // Without a login the agent has nothing to say yet.
        QVERIFY(!namedChild<QWidget>(f.group, QStringLiteral("statusRow"))->isVisible());
        QCOMPARE(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->text(),
                 QStringLiteral("选择监控文件夹"));
        QTest::keyClick(namedChild<SwitchToggle>(f.group, QStringLiteral("toggle")), Qt::Key_Space);
        QVERIFY(!f.remote->enabled());
        QVERIFY(!namedChild<QWidget>(f.group, QStringLiteral("details"))->isVisible());
    }

    void statusTextsFollowTheAgent()
    {
        GroupFixture f;
        // apply() gives the agent an address and token, which is what lets the status row appear
        // once the switch is on.
        f.remote->apply(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("tok"));
        namedChild<SwitchToggle>(f.group, QStringLiteral("toggle"))->click();
        QVERIFY(namedChild<QWidget>(f.group, QStringLiteral("statusRow"))->isVisible());
        QCOMPARE(namedChild<QLabel>(f.group, QStringLiteral("statusLabel"))->text(),
                 QStringLiteral("请先选择监控文件夹"));
        // A folder that does not exist changes the status text, the button's label, its accessible
        // name and the dot together.
        f.remote->setFolder(f.home.path() + QStringLiteral("/gone"));
        QCOMPARE(namedChild<QLabel>(f.group, QStringLiteral("statusLabel"))->text(),
                 QStringLiteral("监控文件夹不存在，请重新选择"));
        QCOMPARE(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->text(), QStringLiteral("更换"));
        // The visible label is short; the accessible name spells out what the button changes.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(namedChild<StyledButton>(f.group, QStringLiteral("folderButton")))
                ->text(QAccessible::Name),
            QStringLiteral("更换监控文件夹"));
        // The folder label shows only the last part of the path.
        QCOMPARE(namedChild<ElidingLabel>(f.group, QStringLiteral("folderLabel"))->fullText(), QStringLiteral("gone"));
        QCOMPARE(namedChild<HeartbeatDot>(f.group, QStringLiteral("dot"))->color(), Theme::bad());
        namedChild<SwitchToggle>(f.group, QStringLiteral("toggle"))->click();
        QVERIFY(!namedChild<QWidget>(f.group, QStringLiteral("statusRow"))->isVisibleTo(f.group.get()));
    }

    void folderComesFromThePanel()
    {
        // The picker is created before the fixture, so it is the shared picker while the group
        // exists and is unregistered only after the group is gone.
        tavo::test::FakePicker picker;
        GroupFixture f;
        f.remote->setEnabled(true);
        QTest::mouseClick(namedChild<StyledButton>(f.group, QStringLiteral("folderButton")), Qt::LeftButton);
        // FakePicker joins the button and title with "|" when they differ, so this checks both
        // texts the panel was opened with.
        QCOMPARE(picker.asked,
                 QStringList{Remote::kFolderPanelButton + QLatin1Char('|') + Remote::kFolderPanelMessage});
        // A cancelled panel leaves the folder, its saved setting and the button label unchanged.
        QCOMPARE(f.remote->folder(), QString());
        QCOMPARE(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->text(),
                 QStringLiteral("选择监控文件夹"));
        // With an answer scripted, the next click stores it, saves it under "remote.folder" and
        // shows its last part.
        picker.answer = f.videos();
        QTest::mouseClick(namedChild<StyledButton>(f.group, QStringLiteral("folderButton")), Qt::LeftButton);
        QCOMPARE(f.remote->folder(), f.videos());
        QCOMPARE(QSettings().value(QStringLiteral("remote.folder")).toString(), f.videos());
        QCOMPARE(namedChild<ElidingLabel>(f.group, QStringLiteral("folderLabel"))->fullText(),
                 QStringLiteral("videos"));
    }

    // The folder button leads its row, with or without a folder name after it.
    void folderButtonLeadsItsRow()
    {
        GroupFixture f;
        f.remote->setEnabled(true);
        // Lets the layout settle after the details appear, so positions below are final.
        QApplication::processEvents();
        QWidget *row = namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->parentWidget();
        // The row is more than 40 pixels wider than the button, so a button at x 0 is a real left
        // edge, not a button stretched across the row.
        QVERIFY(row->width() > namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->width() + 40);
        QCOMPARE(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->x(), 0);
        f.remote->setFolder(f.videos());
        QApplication::processEvents();
        QCOMPARE(namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->x(), 0);
        // The folder name starts 8 pixels after the button's right edge.
        QCOMPARE(namedChild<ElidingLabel>(f.group, QStringLiteral("folderLabel"))->x(),
                 namedChild<StyledButton>(f.group, QStringLiteral("folderButton"))->width() + 8);
    }

    void nameIsStoredAsTyped()
    {
        GroupFixture f;
        f.remote->setEnabled(true);
        namedChild<QLineEdit>(f.group, QStringLiteral("nameField"))->clear();
        QTest::keyClicks(namedChild<QLineEdit>(f.group, QStringLiteral("nameField")), QStringLiteral("studio-2"));
        QCOMPARE(f.remote->name(), QStringLiteral("studio-2"));
        // setText without any keystrokes also reaches the agent and its saved "remote.name".
        namedChild<QLineEdit>(f.group, QStringLiteral("nameField"))->setText(QStringLiteral("剪辑机"));
        QCOMPARE(f.remote->name(), QStringLiteral("剪辑机"));
        QCOMPARE(QSettings().value(QStringLiteral("remote.name")).toString(), QStringLiteral("剪辑机"));
        // Text set without typing, as assistive tools do, counts too.
        namedChild<QLineEdit>(f.group, QStringLiteral("nameField"))->setText(QStringLiteral("<i>机房</i>"));
        // Markup is kept as typed, not interpreted.
        QCOMPARE(f.remote->name(), QStringLiteral("<i>机房</i>"));
    }

    void dotColourByHeartbeatAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("green");
        QTest::newRow("fresh") << 0 << true;
        QTest::newRow("89 s") << 89 << true;
        // The limit is 90 seconds: a beat 89 seconds old is green, 90 is red.
        QTest::newRow("90 s") << 90 << false;
        QTest::newRow("an hour") << 3600 << false;
        QTest::newRow("none") << -1 << false;
    }
    void dotColourByHeartbeatAge()
    {
        QFETCH(int, age);
        QFETCH(bool, green);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A negative age stands for no beat at all, which is red.
        const std::optional<QDateTime> beat = age < 0 ? std::nullopt : std::optional(now.addSecs(-age));
        QCOMPARE(HeartbeatDot::colorFor(beat, now), green ? Theme::ok() : Theme::bad());
    }

    void dotTurnsRedWhileTheAgentIsQuiet()
    {
        HeartbeatDot dot;
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The dot reads time from this closure, so moving now moves the dot's clock.
        dot.setClock([&now] { return now; });
        // Rechecks every 20 ms, so the change below shows up well within QTRY's wait.
        dot.setRecheckInterval(20);
        dot.setLastBeat(now.addSecs(-80));
        QCOMPARE(dot.color(), Theme::ok());
        now = now.addSecs(15);
        // 80 plus 15 gives a beat 95 seconds old, past the 90-second limit; the dot turns red
        // through its own recheck, with no new beat set.
        QTRY_COMPARE(dot.color(), Theme::bad());
    }
};

QTEST_MAIN(RemoteGroupTest)
#include "remote_group_test.moc"
