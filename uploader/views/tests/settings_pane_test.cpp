// The settings pane's bindings to the model's options and the queue's concurrency.
#include "qt/kit/testing/named_child.h"
#include "qt/kit/theme.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/reveal_box.h"
#include "uploader/components/segmented_choice.h"
#include "uploader/components/stepper.h"
#include "uploader/components/switch_toggle.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/views/settings_pane.h"
#include "uploader/views/tests/fake_picker.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tavo::test;

namespace {

// Settings reply used by most tests: server version 3.1.0, three renditions named 1080p, 720p and
// 480p, H.265 on, preset veryfast, and watermarking enabled with an image present. The header,
// profile note and watermark tests read these values.
const QByteArray kLadder = R"({"version":"3.1.0","transcode":{"mode":"auto","crf":23,"preset":"veryfast",
    "renditions":[{"name":"1080p","height":1080,"bitrate":"5000k"},{"name":"720p","height":720,"bitrate":"2500k"},
    {"name":"480p","height":480,"bitrate":"1000k"}],"hls_time":6,"hevc":true},
    "watermark":{"enabled":true},"has_watermark_image":true})";

// A logged-in model whose refresh has read the given settings, and its pane.
class PaneFixture : public ModelFixture
{
public:
    // The settings are set before restored() so the model's first read returns them. With wait
    // false the pane is built before the config arrives, so a test can see the state before the
    // settings are known.
    explicit PaneFixture(const QByteArray &settings = kLadder, bool wait = true)
    {
        http.settings = settings;
        model = restored();
        if (wait)
            QTRY_VERIFY(model->config().has_value());
        pane = std::make_unique<SettingsPane>(model.get());
        // The pane is kept narrow and tall; wrappedTextGetsTheHeightItNeeds makes it taller still
        // so every row fits.
        pane->resize(262, 900);
    }
    // Showing is a separate step because some behaviour waits for the pane to appear, such as
    // applying the server's watermark default.
    void show()
    {
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    }
    const JobOptions &options() const { return model->options(); }

    std::unique_ptr<AppModel> model;
    std::unique_ptr<SettingsPane> pane;
};

}  // namespace

class SettingsPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void headerAndFooterFollowTheSettings()
    {
        // Built without waiting, so both header labels still show the connecting text, the
        // watermark switch is hidden and the profile note is empty. Once the config arrives, the
        // labels show the server version and the connected state, the account name is ann, and the
        // badge is its first letter uppercased, giving A.
        PaneFixture f(kLadder, false);
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("versionLabel"))->text(), QStringLiteral("连接中…"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountState"))->text(), QStringLiteral("连接中…"));
        QVERIFY(!namedChild<SwitchToggle>(f.pane, QStringLiteral("watermarkSwitch"))->isVisibleTo(f.pane.get()));
        QCOMPARE(f.pane->profileNote(), QString());
        QTRY_VERIFY(f.model->config().has_value());
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("versionLabel"))->text(), QStringLiteral("服务器 3.1.0"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountState"))->text(), QStringLiteral("已连接"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountName"))->text(), QStringLiteral("ann"));
        QCOMPARE(f.pane->badgeText(), QStringLiteral("A"));
        QVERIFY(namedChild<SwitchToggle>(f.pane, QStringLiteral("watermarkSwitch"))->isVisibleTo(f.pane.get()));
    }

    // A failed start-up read ends the claim of connecting until a retry reads the settings.
    void failedReadIsNotConnecting()
    {
        PaneFixture f(kLadder, false);
        f.http.failWith.insert("/api/local/config", 500);
        QTRY_VERIFY(!f.model->loadError().isEmpty());
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("versionLabel"))->text(), QStringLiteral("连接失败"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountState"))->text(), QStringLiteral("连接失败"));
        // Clearing the failure and refreshing by hand is the retry. Both labels then return to the
        // version and the connected state, so the failed text does not stick.
        f.http.failWith.clear();
        f.model->refresh();
        QTRY_VERIFY(f.model->config().has_value());
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("versionLabel"))->text(), QStringLiteral("服务器 3.1.0"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountState"))->text(), QStringLiteral("已连接"));
    }

    // The scrolling area around the options shows no focus mark, so Tab passes it by, both ways.
    void tabPassesTheScrollingAreaBy()
    {
        PaneFixture f;
        f.show();
        f.pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.pane.get()));
        // Focus starts on the logout button, and Tab must land on the category picker. Backtab
        // must go straight back, so the scrolling area between them takes no stop in either
        // direction.
        namedChild<StyledButton>(f.pane, QStringLiteral("logoutButton"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), namedChild<QComboBox>(f.pane, QStringLiteral("categoryPicker")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), namedChild<StyledButton>(f.pane, QStringLiteral("logoutButton")));
    }

    void categoryPickerWritesTheId()
    {
        PaneFixture f;
        QComboBox *picker = namedChild<QComboBox>(f.pane, QStringLiteral("categoryPicker"));
        // The fixture's categories give three entries. Index 0 maps to id 0 and index 2 to id 2,
        // as the writes below show.
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), QStringLiteral("未分类"));
        QCOMPARE(picker->itemText(2), QStringLiteral("剧集"));
        picker->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it by hand to reach the pane's handler.
        emit picker->activated(2);
        QCOMPARE(f.options().categoryID, qint64(2));
        emit picker->activated(0);
        QCOMPARE(f.options().categoryID, qint64(0));
        // An id the server does not list selects nothing and stays as it is.
        JobOptions o = f.options();
        // An id of 77 matches no entry. The picker shows no selection, at index -1, and does not
        // write its own id back over the model's value.
        o.categoryID = 77;
        f.model->setOptions(o);
        QCOMPARE(picker->currentIndex(), -1);
        QCOMPARE(f.options().categoryID, qint64(77));
    }

    void transcodingModeAndItsNote()
    {
        PaneFixture f;
        // The note joins the rendition names with " / " and appends the H.265 suffix because hevc
        // is true in kLadder.
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("profileNoteLabel"))->text(),
                 QStringLiteral("1080p / 720p / 480p + H.265（比源视频大的档位自动跳过）"));
        // Choice 1 writes the original profile and swaps in its note. The Left key then moves back
        // to choice 0, which writes the default profile.
        namedChild<SegmentedChoice>(f.pane, QStringLiteral("profileChoice"))->choose(1);
        QCOMPARE(f.options().profile, QStringLiteral("original"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("profileNoteLabel"))->text(),
                 QStringLiteral("不缩放不降码率，H.264/H.265 直接切片，最快"));
        QTest::keyClick(namedChild<SegmentedChoice>(f.pane, QStringLiteral("profileChoice")), Qt::Key_Left);
        QCOMPARE(f.options().profile, QStringLiteral("default"));
    }

    void noteWithoutRenditions()
    {
        PaneFixture f(R"({"version":"1","transcode":{"mode":"auto","crf":23,"preset":"fast","renditions":[],
            "hls_time":6,"hevc":true},"watermark":{"enabled":false},"has_watermark_image":false})");
        // With no renditions the joined list is empty, leaving only the suffix with its leading
        // space.
        QCOMPARE(f.pane->profileNote(), QStringLiteral(" + H.265（比源视频大的档位自动跳过）"));
    }

    // Picker index to preset written: 0 gives the empty preset, meaning the server's own setting;
    // 1 gives veryfast; 2 gives medium; 3 gives slow.
    void encodingSpeedWritesThePreset_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("preset");
        QTest::newRow("server") << 0 << "";
        QTest::newRow("faster") << 1 << "veryfast";
        QTest::newRow("balanced") << 2 << "medium";
        QTest::newRow("smaller") << 3 << "slow";
    }
    void encodingSpeedWritesThePreset()
    {
        QFETCH(int, index);
        QFETCH(QString, preset);
        PaneFixture f;
        JobOptions o = f.options();
        // Setting medium first checks the model-to-picker direction, since the picker must show
        // index 2. The activated row then checks the way back; the medium row rewrites the same
        // value.
        o.preset = QStringLiteral("medium");
        f.model->setOptions(o);
        QCOMPARE(namedChild<QComboBox>(f.pane, QStringLiteral("presetPicker"))->currentIndex(), 2);
        emit namedChild<QComboBox>(f.pane, QStringLiteral("presetPicker"))->activated(index);
        QCOMPARE(f.options().preset, preset);
    }

    void watermarkDefaultAppliesWhenThePaneAppears()
    {
        PaneFixture f;
        // Before the pane is shown the watermark option is still off. The server default is
        // enabled with an image, and it is applied only when the pane appears. Space on the switch
        // then turns it off again.
        QVERIFY(!f.options().watermark);
        f.show();
        QVERIFY(f.options().watermark);
        QVERIFY(namedChild<SwitchToggle>(f.pane, QStringLiteral("watermarkSwitch"))->isChecked());
        QTest::keyClick(namedChild<SwitchToggle>(f.pane, QStringLiteral("watermarkSwitch")), Qt::Key_Space);
        QVERIFY(!f.options().watermark);
    }

    void watermarkHiddenWithoutAnImage()
    {
        // Watermarking is enabled but no image exists, so after showing, the switch stays hidden
        // and the option stays off.
        PaneFixture f(R"({"version":"1","transcode":{"mode":"auto","crf":23,"preset":"fast","renditions":[],
            "hls_time":6,"hevc":false},"watermark":{"enabled":true},"has_watermark_image":false})");
        f.show();
        QVERIFY(!namedChild<SwitchToggle>(f.pane, QStringLiteral("watermarkSwitch"))->isVisible());
        QVERIFY(!f.options().watermark);
    }

    void seriesRowsAndEpisodeNumbering()
    {
        PaneFixture f;
        f.show();
        // The season and episode rows stay hidden until a series title is typed. Typing writes the
        // title to the options and reveals the rows. Both steppers start in their automatic
        // states.
        QVERIFY(!namedChild<RevealBox>(f.pane, QStringLiteral("seriesRows"))->isVisible());
        namedChild<QLineEdit>(f.pane, QStringLiteral("seriesField"))->setText(QStringLiteral("山海"));
        QCOMPARE(f.options().seriesTitle, QStringLiteral("山海"));
        QVERIFY(namedChild<RevealBox>(f.pane, QStringLiteral("seriesRows"))->isVisible());
        QCOMPARE(namedChild<Stepper>(f.pane, QStringLiteral("seasonStepper"))->label(),
                 QStringLiteral("季：按文件名识别"));
        QCOMPARE(namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->label(), QStringLiteral("集数：自动"));
        QVERIFY(namedChild<QLabel>(f.pane, QStringLiteral("episodeNote"))
                    ->text()
                    .startsWith(QStringLiteral("自动：按文件名识别")));

        // One step up from automatic gives episode 1. One step down returns to automatic
        // (nullopt), and a further step down stays there. From automatic, +5 gives 5, and the note
        // lists 5, 6, 7. The step of 20000 is clamped to 9999.
        namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->stepBy(1);
        QCOMPARE(f.options().episode, std::optional<int>(1));
        QCOMPARE(namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->label(),
                 QStringLiteral("从第 1 集开始"));
        namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->stepBy(-1);
        QCOMPARE(f.options().episode, std::nullopt);
        namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->stepBy(-1);
        QCOMPARE(f.options().episode, std::nullopt);
        namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->stepBy(5);
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("episodeNote"))->text(),
                 QStringLiteral("这一批按列表顺序依次编成第 5、6、7… 集，不看文件名"));
        namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->stepBy(20000);
        QCOMPARE(f.options().episode, std::optional<int>(9999));
        QCOMPARE(namedChild<Stepper>(f.pane, QStringLiteral("episodeStepper"))->label(),
                 QStringLiteral("从第 9999 集开始"));

        // The season starts at its by-filename state, so two Up presses reach season 2. The step
        // of 500 is clamped to 99.
        QTest::keyClick(namedChild<Stepper>(f.pane, QStringLiteral("seasonStepper")), Qt::Key_Up);
        QTest::keyClick(namedChild<Stepper>(f.pane, QStringLiteral("seasonStepper")), Qt::Key_Up);
        QCOMPARE(f.options().season, 2);
        QCOMPARE(namedChild<Stepper>(f.pane, QStringLiteral("seasonStepper"))->label(), QStringLiteral("第 2 季"));
        namedChild<Stepper>(f.pane, QStringLiteral("seasonStepper"))->stepBy(500);
        QCOMPARE(f.options().season, 99);

        // Clearing the title hides the rows at once, so isShown is false immediately, while
        // isVisible turns false only after the reveal finishes. Season 99 and episode 9999 are
        // kept, not reset.
        namedChild<QLineEdit>(f.pane, QStringLiteral("seriesField"))->clear();
        QCOMPARE(f.options().seriesTitle, QString());
        QVERIFY(!namedChild<RevealBox>(f.pane, QStringLiteral("seriesRows"))->isShown());
        QTRY_VERIFY(!namedChild<RevealBox>(f.pane, QStringLiteral("seriesRows"))->isVisible());
        QCOMPARE(f.options().season, 99);
        QCOMPARE(f.options().episode, std::optional<int>(9999));
    }

    void posterChoiceAndClear()
    {
        // FakePicker is created before the pane. Each click records the dialog title in asked and
        // returns answer; with no answer set, the choice counts as cancelled.
        tavo::test::FakePicker picker;
        PaneFixture f;
        f.show();
        QCOMPARE(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton"))->text(), QStringLiteral("选择图片"));
        QVERIFY(!namedChild<StyledButton>(f.pane, QStringLiteral("posterClear"))->isVisible());
        QVERIFY(namedChild<QLabel>(f.pane, QStringLiteral("posterNote"))
                    ->text()
                    .startsWith(QStringLiteral("竖版图片最好")));
        QTest::mouseClick(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton")), Qt::LeftButton);
        QCOMPARE(picker.asked, QStringList{QStringLiteral("选择海报")});
        QCOMPARE(f.options().posterPath, std::nullopt);

        // The path holds markup-like text. fullText keeps it literally and drops the directory
        // part. The button text and its accessible name switch to the replace wording, the clear
        // button appears, and the note changes.
        picker.answer = QStringLiteral("/films/海报 <b>1.png");
        QTest::mouseClick(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton")), Qt::LeftButton);
        QCOMPARE(f.options().posterPath, std::optional<QString>(QStringLiteral("/films/海报 <b>1.png")));
        QCOMPARE(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton"))->text(), QStringLiteral("更换"));
        QCOMPARE(QAccessible::queryAccessibleInterface(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton")))
                     ->text(QAccessible::Name),
                 QStringLiteral("更换海报"));
        QCOMPARE(namedChild<ElidingLabel>(f.pane, QStringLiteral("posterName"))->fullText(),
                 QStringLiteral("海报 <b>1.png"));
        QVERIFY(namedChild<StyledButton>(f.pane, QStringLiteral("posterClear"))->isVisible());
        QVERIFY(namedChild<QLabel>(f.pane, QStringLiteral("posterNote"))
                    ->text()
                    .startsWith(QStringLiteral("只用于接下来添加的影片")));

        // A cancelled pick leaves the current poster in place. Only the clear button removes it,
        // restoring the button's text and its accessible name.
        picker.answer.reset();
        QTest::mouseClick(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton")), Qt::LeftButton);
        QVERIFY(f.options().posterPath.has_value());
        QTest::mouseClick(namedChild<StyledButton>(f.pane, QStringLiteral("posterClear")), Qt::LeftButton);
        QCOMPARE(f.options().posterPath, std::nullopt);
        QCOMPARE(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton"))->text(), QStringLiteral("选择图片"));
        QCOMPARE(QAccessible::queryAccessibleInterface(namedChild<StyledButton>(f.pane, QStringLiteral("posterButton")))
                     ->text(QAccessible::Name),
                 QStringLiteral("选择图片"));
    }

    void concurrencyStepperStopsAtOneAndFour()
    {
        PaneFixture f;
        Stepper *stepper = namedChild<Stepper>(f.pane, QStringLiteral("concurrencyStepper"));
        // Concurrency starts at 1, and stepping below it stays at 1. Six steps up stop at 4. The
        // value is saved under the concurrency key, and a change made on the queue shows up in the
        // stepper.
        QCOMPARE(stepper->label(), QStringLiteral("1 个任务"));
        stepper->stepBy(-1);
        QCOMPARE(f.model->queue()->concurrency(), 1);
        for (int i = 0; i < 6; ++i)
            stepper->stepBy(1);
        QCOMPARE(f.model->queue()->concurrency(), 4);
        QCOMPARE(stepper->label(), QStringLiteral("4 个任务"));
        QCOMPARE(QSettings().value(QStringLiteral("concurrency")).toInt(), 4);
        f.model->queue()->setConcurrency(2);
        QCOMPARE(stepper->value(), 2);
    }

    void storedConcurrencyOutsideTheRangeIsClamped_data()
    {
        // Stored value to value in use: 0 and -3 both become 1, and 40 becomes 4.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("too many") << 40 << 4;
    }
    void storedConcurrencyOutsideTheRangeIsClamped()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        ModelFixture f;
        // Written before restored(), so the model is created with the stored value already
        // present.
        QSettings().setValue(QStringLiteral("concurrency"), stored);
        auto model = f.restored();
        SettingsPane pane(model.get());
        QCOMPARE(model->queue()->concurrency(), shown);
        QCOMPARE(namedChild<Stepper>(&pane, QStringLiteral("concurrencyStepper"))->value(), shown);
    }

    void wrappedTextGetsTheHeightItNeeds()
    {
        PaneFixture f;
        // Enabling remote, setting a series title and setting a long poster path make the optional
        // wrapped labels visible. The taller pane leaves room for all of them.
        f.model->remote()->setEnabled(true);
        JobOptions o = f.options();
        o.seriesTitle = QStringLiteral("山海经");
        o.posterPath = QStringLiteral("/home/ann/图片/山海经 第二季 海报（竖版最终稿）.jpg");
        f.model->setOptions(o);
        f.pane->resize(262, 1300);
        f.show();
        for (QLabel *label : f.pane->findChildren<QLabel *>()) {
            if (!label->wordWrap() || !label->isVisible() || label->text().isEmpty())
                continue;
            // Each visible wrapping label with text must be at least as tall as its height for its
            // current width; the label's text is printed on failure.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
        }
    }

    // The two pickers are drawn like the pane's text field (a faint fill and hairline, no bright frame), keep a
    // combo box's keys, and read out as combo boxes.
    void pickersWearTheKitLook()
    {
        PaneFixture f;
        // On the window's dark base, as in the application.
        QPalette dark = f.pane->palette();
        // The dark window fill matters because the colour checks below compare against this
        // background.
        dark.setColor(QPalette::Window, Theme::bg());
        f.pane->setPalette(dark);
        f.pane->setAutoFillBackground(true);
        f.show();
        // The look without the focus: as the pane's first stop, a picker takes the window's first focus.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage pane = f.pane->grab().toImage();
        // Samples the pane image at column x of a widget, at half its height, mapped into the
        // pane's coordinates.
        const auto at = [&](QWidget *w, int x) {
            return QColor(pane.pixel(w->mapTo(f.pane.get(), QPoint(x, w->height() / 2))));
        };
        const QColor fieldFill = at(namedChild<QLineEdit>(f.pane, QStringLiteral("seriesField")), 4);
        for (QComboBox *picker : {namedChild<QComboBox>(f.pane, QStringLiteral("categoryPicker")),
                                  namedChild<QComboBox>(f.pane, QStringLiteral("presetPicker"))}) {
            const QColor fill = at(picker, 4);
            // The picker's fill must be within 6 of the text field's fill on each colour channel.
            QVERIFY2(std::abs(fill.red() - fieldFill.red()) <= 6 && std::abs(fill.green() - fieldFill.green()) <= 6 &&
                         std::abs(fill.blue() - fieldFill.blue()) <= 6,
                     qPrintable(fill.name() + QLatin1Char(' ') + fieldFill.name()));
            // Columns 0, 1 and the last one sample the edges. Each must stay darker than gray
            // level 70, so no bright frame is drawn.
            for (int x : {0, 1, picker->width() - 1})
                QVERIFY2(qGray(at(picker, x).rgb()) < 70, qPrintable(at(picker, x).name()));
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(picker);
            QCOMPARE(a->role(), QAccessible::ComboBox);
        }
        // A combo box reads out its choice; its section title is its label.
        QCOMPARE(QAccessible::queryAccessibleInterface(namedChild<QComboBox>(f.pane, QStringLiteral("presetPicker")))
                     ->text(QAccessible::Name),
                 QStringLiteral("按服务器设置"));

        QComboBox *preset = namedChild<QComboBox>(f.pane, QStringLiteral("presetPicker"));
        preset->setFocus();
        // With index 0 current, Down moves to index 1, which writes veryfast and shows its text.
        QTest::keyClick(preset, Qt::Key_Down);
        QCOMPARE(f.options().preset, QStringLiteral("veryfast"));
        QCOMPARE(preset->currentText(), QStringLiteral("更快"));
    }

    void logoutButtonEndsTheSession()
    {
        PaneFixture f;
        QCOMPARE(namedChild<StyledButton>(f.pane, QStringLiteral("logoutButton"))->toolTip(),
                 QStringLiteral("退出登录"));
        f.show();
        QTest::mouseClick(namedChild<StyledButton>(f.pane, QStringLiteral("logoutButton")), Qt::LeftButton);
        // Logging out clears both the logged-in state and the stored token.
        QVERIFY(!f.model->loggedIn());
        QVERIFY(f.tokens->token.isEmpty());
        // Without the account the typed user name stands in.
        f.model->setUsername(QStringLiteral("émile"));
        QCOMPARE(namedChild<QLabel>(f.pane, QStringLiteral("accountName"))->text(), QStringLiteral("émile"));
        QCOMPARE(f.pane->badgeText(), QStringLiteral("É"));
    }
};

QTEST_MAIN(SettingsPaneTest)
#include "settings_pane_test.moc"
