/*
 * Qt Test suite for the installer's screens. Each test gets an Installer from the installer()
 * helper, which uses a bundle path inside a per-suite temporary directory, then builds a screen
 * over it and drives the Installer's phase, step, detail and progress. The checks look at labels,
 * named children, accessibility interfaces and grabbed pixels. Tests that measure motion create a
 * ManualAnimationDriver before anything animates and move time with driver.step in milliseconds;
 * the other tests only check states. Tests that force reduced motion set the override back to
 * nullopt at their end.
 */
#include "installer/core/installer.h"
#include "installer/screens/chip.h"
#include "installer/screens/done_view.h"
#include "installer/screens/failed_view.h"
#include "installer/screens/installer_view.h"
#include "installer/screens/installing_view.h"
#include "installer/screens/progress_ring.h"
#include "installer/screens/ready_view.h"
#include "installer/screens/status_badge.h"
#include "installer/screens/step_row.h"
#include "qt/kit/easing.h"
#include "qt/kit/entrance.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/testing/spring_law.h"
#include "qt/kit/transition.h"
#include "qt/widgets/app_mark.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/styled_button.h"
#include "qt/widgets/swap_transition.h"
#include "qt/widgets/text_swap.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using tavo::test::namedChild;
using tavo::test::springAt;

namespace {

// Whether the ring's arc or its number is still on its way.
bool ringMoves(const ProgressRing *ring)
{
    // Both motions are found by object name, so this only holds while the ring keeps those names
    // on its Transitions.
    return namedChild<Transition>(ring, QStringLiteral("arcMotion"))->isMoving() ||
           namedChild<Transition>(ring, QStringLiteral("numberMotion"))->isMoving();
}

// Pixels of the row's mark box that are the done mark's green.
int greenInMark(StepRow *row)
{
    // Columns 0 to 19 cover the 20-pixel mark box, which the row paints from x 0.
    const QImage picture = row->grab().toImage();
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 20; ++x) {
            const QRgb c = picture.pixel(x, y);
            // A pixel counts as the done mark's green only if it is strongly green, weakly red and
            // mostly opaque.
            green += qGreen(c) > 150 && qRed(c) < 120 && qAlpha(c) > 100 ? 1 : 0;
        }
    return green;
}

QStringList labelTexts(const QWidget *w)
{
    QStringList texts;
    // findChildren searches the whole subtree, so labels nested in rows and chips are included.
    for (const QLabel *l : w->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

}  // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void readyScreenTexts_data();
    void readyScreenTexts();
    void chipsAreCentredAndSpaced();
    void readyScreenDrawsTheMarkWhole_data();
    void readyScreenDrawsTheMarkWhole();
    void installingScreenFollowsTheState();
    void ringNumbers_data();
    void ringNumbers();
    void doneScreenNamesTheDestination_data();
    void doneScreenNamesTheDestination();
    void openButtonShowsItsPlaySymbol();
    void failedScreenShowsTheMessage();
    void quitButtonsEndAtOnceThroughTheirPressAction();
    void tabRingsTheDoneScreensButtons();
    void theNewScreensFirstButtonTakesTheFocus_data();
    void theNewScreensFirstButtonTakesTheFocus();
    void returnStartsAndAutoStartWaits();
    void phasesSwapWithTheirScales_data();
    void phasesSwapWithTheirScales();
    void stepTitleMovesUpAndReadyScreenEnters();
    void stepRowsSpringBetweenStates_data();
    void stepRowsSpringBetweenStates();
    void percentRollsUpAsTheArcEasesOut();
    void doneBadgePopsOnce();
    void reducedMotionSwapsAtOnce();
    void unseenScreenShowsEndStates();
    void retryStartsFromTheFirstStepWithoutMotion();

private:
    std::unique_ptr<Installer> installer(const QStringList &args, const QVariantMap &info = {});
    QTemporaryDir m_dir;
};

std::unique_ptr<Installer> ScreensTest::installer(const QStringList &args, const QVariantMap &info)
{
    // The same seams are used for every test: pauseScale 0 and an empty desktopFolder.
    Installer::Seams seams;
    seams.pauseScale = 0;
    seams.desktopFolder = QString();
    return std::make_unique<Installer>(QStringList{QStringLiteral("TavoInstaller")} + args,
                                       InstallerBundle{m_dir.filePath(QStringLiteral("none")), info}, seams);
}

void ScreensTest::readyScreenTexts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QString defaultLine = QStringLiteral("将安装到「应用程序」，已有的旧版本会被替换");
    // The absent list is checked with startsWith, so the "版本 " entry rejects a version label with
    // any number after it.
    QTest::newRow("defaults") << QStringList{} << QVariantMap{} << QStringList{defaultLine, QStringLiteral("本机转码")}
                              << QStringList{QStringLiteral("版本 ")};
    QTest::newRow("other destination, version and note")
        << QStringList{"--dest", "/srv/Work Apps"}
        << QVariantMap{{"CFBundleShortVersionString", "1.2"}, {"InstallerNote", "提示"}}
        << QStringList{QStringLiteral("将安装到 /srv/Work Apps"), QStringLiteral("版本 1.2"), QStringLiteral("提示")}
        << QStringList{defaultLine};
}

void ScreensTest::readyScreenTexts()
{
    QFETCH(QStringList, args);
    QFETCH(QVariantMap, info);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    auto ins = installer(args, info);
    ReadyView view(ins.get());
    const QStringList texts = labelTexts(&view);
    for (const QString &t : present)
        QVERIFY2(texts.contains(t), qPrintable(t));
    for (const QString &t : absent) {
        for (const QString &shown : texts)
            QVERIFY2(!shown.startsWith(t), qPrintable(shown));
    }
    QCOMPARE(namedChild<StyledButton>(&view, QStringLiteral("installButton"))->text(), QStringLiteral("一键安装"));
    // The install button must be at least 270 wide whatever its text.
    QVERIFY(namedChild<StyledButton>(&view, QStringLiteral("installButton"))->width() >= 270);
}

void ScreensTest::chipsAreCentredAndSpaced()
{
    // One chip checks centring alone; three chips also check the gaps between neighbours.
    for (int count : {1, 3}) {
        QVariantMap info;
        for (int n = 1; n <= count; ++n)
            info.insert(QStringLiteral("InstallerChip%1Title").arg(n), QStringLiteral("T%1").arg(n));
        auto ins = installer({}, info);
        ReadyView view(ins.get());
        view.resize(620, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto chips = view.findChildren<Chip *>();
        QCOMPARE(chips.size(), count);
        const int left = chips.first()->geometry().left();
        const int right = chips.last()->geometry().right();
        // The window is 620 wide, so the centre is 310. Three 150-wide chips with 10-pixel gaps
        // span 470: left 75, right 544, integer midpoint 309, which is within the 1-pixel
        // tolerance.
        QVERIFY(qAbs((left + right) / 2 - 310) <= 1);
        for (int i = 1; i < chips.size(); ++i)
            QCOMPARE(chips[i]->geometry().left() - chips[i - 1]->geometry().right() - 1, 10);
        QCOMPARE(chips.first()->width(), 150);
    }
}

void ScreensTest::readyScreenDrawsTheMarkWhole_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QStringList>("args");
    // Whether the rows fit the window with every space at its minimum.
    QTest::addColumn<bool>("fits");
    // Eight repeats of a long folder name give a path that cannot fit two lines unless it is
    // shortened.
    const QStringList longDest{QStringLiteral("--dest"),
                               QStringLiteral("/srv/") +
                                   QStringLiteral("a-folder-name-without-any-spaces/").repeated(8) +
                                   QStringLiteral("Applications")};
    // Only the plain row is expected to leave 24 points above the mark. The others fill the
    // window, and their mark position is not checked.
    QTest::newRow("plain") << QVariantMap{} << QStringList() << true;
    QTest::newRow("version") << QVariantMap{{"CFBundleShortVersionString", "1.11.3"}} << QStringList() << false;
    QTest::newRow("version and note")
        << QVariantMap{{"CFBundleShortVersionString", "1.11.3"},
                       {"InstallerNote", QStringLiteral("安装需要管理员密码；安装过程中请不要关闭这个窗口")}}
        << QStringList() << false;
    QTest::newRow("long destination") << QVariantMap{} << longDest << false;
    QTest::newRow("long destination without a break")
        << QVariantMap{} << QStringList{"--dest", QStringLiteral("x").repeated(400)} << false;
    QTest::newRow("long destination with spaces")
        << QVariantMap{} << QStringList{"--dest", QStringLiteral("/srv/Work Apps ").repeated(20)} << false;
}

// In the fixed window every row of the ready screen keeps its size and stays inside the window: the mark is
// drawn whole, and under at least 24 points of space whenever the rows fit.
void ScreensTest::readyScreenDrawsTheMarkWhole()
{
    QFETCH(QVariantMap, info);
    QFETCH(QStringList, args);
    QFETCH(bool, fits);
    auto ins = installer(args, info);
    QWidget window;
    window.setFixedSize(620, 500);
    auto *fill = BareLayout::vbox(&window);
    auto *view = new ReadyView(ins.get());
    fill->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    AppMark *mark = view->findChild<AppMark *>();
    QVERIFY(mark);
    QCOMPARE(mark->height(), mark->sizeHint().height());
    for (QWidget *w : view->findChildren<QWidget *>()) {
        // Hidden widgets, the view's direct children, and widgets inside chips are exempt from the
        // size and placement checks.
        if (!w->isVisible() || w->parentWidget() == view || qobject_cast<Chip *>(w->parentWidget()))
            continue;
        // Wrapping widgets are held to their height at their actual width; other widgets are held
        // to their size hint.
        const int needed = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        QVERIFY2(w->height() >= needed, w->metaObject()->className());
        const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        QVERIFY2(inWindow.left() >= 0 && inWindow.right() < window.width(), w->metaObject()->className());
        QVERIFY2(inWindow.top() >= 0 && inWindow.bottom() < window.height(),
                 qPrintable(QStringLiteral("%1 at %2…%3")
                                .arg(w->metaObject()->className())
                                .arg(inWindow.top())
                                .arg(inWindow.bottom())));
    }
    // The destination line says where, on at most two lines of the window's width.
    const QString line = ReadyView::destinationLine(ins->isDefaultDest, ins->destDir);
    QLabel *dest = nullptr;
    // The full line may sit only in the accessible name when the shown text has been fitted to two
    // lines, so both are searched.
    for (QLabel *l : view->findChildren<QLabel *>())
        if (l->text() == line || l->accessibleName() == line)
            dest = l;
    QVERIFY(dest);
    // The label may be at most two line spacings tall, plus 2 pixels of slack.
    QVERIFY2(dest->height() <= 2 * QFontMetrics(dest->font()).lineSpacing() + 2,
             qPrintable(QString::number(dest->height())));
    QVERIFY(dest->width() <= window.width());
    // A height of 1 << 20 leaves only the width to constrain the layout, so an unbreakable run
    // wider than the label would show up as too wide.
    const QRect shown =
        QFontMetrics(dest->font()).boundingRect(QRect(0, 0, dest->width(), 1 << 20), Qt::TextWordWrap, dest->text());
    QVERIFY2(shown.width() <= dest->width(), qPrintable(dest->text()));
    // Where the accessible name is set it must hold the whole line; otherwise the text must.
    QCOMPARE(dest->accessibleName().isEmpty() ? dest->text() : dest->accessibleName(), line);
    const int top = mark->mapTo(&window, QPoint(0, 0)).y();
    if (fits)
        QVERIFY2(top >= 24, qPrintable(QString::number(top)));
    // The disc's glass reaches the top and bottom of the mark's square, not cut flat short of them.
    const QImage picture = mark->grab().toImage();
    const int mid = picture.width() / 2;
    // One pixel in from the top and bottom edges, at the centre column, the glass must still be
    // painted.
    QVERIFY(qAlpha(picture.pixel(mid, 1)) > 0);
    QVERIFY(qAlpha(picture.pixel(mid, picture.height() - 2)) > 0);
}

void ScreensTest::installingScreenFollowsTheState()
{
    auto ins = installer({});
    InstallingView view(ins.get());
    // Before any step is set, the detail label holds a single space rather than nothing.
    QCOMPARE(namedChild<QLabel>(&view, QStringLiteral("detail"))->text(), QStringLiteral(" "));
    ins->setStep(Step::Copy);
    ins->setDetail(QStringLiteral("正在复制 40%"));
    ins->raiseProgress(0.4);
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->text(), QStringLiteral("复制应用文件"));
    QCOMPARE(namedChild<QLabel>(&view, QStringLiteral("detail"))->text(), QStringLiteral("正在复制 40%"));
    QCOMPARE(namedChild<ProgressRing>(&view, QStringLiteral("ring"))->value(), 40);
    using S = StepRow::State;
    QList<S> states;
    for (const StepRow *row : view.rows())
        states << row->state();
    // With Copy current, the two rows before it are Done, its own row is Current, and the two rows
    // after it are Pending.
    QCOMPARE(states, (QList<S>{S::Done, S::Done, S::Current, S::Pending, S::Pending}));
    ins->setStep(Step::Finish);
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->text(), QStringLiteral("完成安装"));
    // Finish is the last row, so it becomes Current when that step is set.
    QCOMPARE(view.rows().last()->state(), S::Current);
}

void ScreensTest::ringNumbers_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("arc");
    // Zero progress still gives the arc a share of 0.012 while the percent stays at 0.
    QTest::newRow("zero") << 0.0 << 0 << 0.012;
    QTest::newRow("0.29") << 0.29 << 29 << 0.29;
    // 0.999 shows 99, not 100: the percent truncates, so 100 appears only at full progress.
    QTest::newRow("0.999") << 0.999 << 99 << 0.999;
    QTest::newRow("one") << 1.0 << 100 << 1.0;
}

void ScreensTest::ringNumbers()
{
    QFETCH(double, progress);
    QFETCH(int, percent);
    QFETCH(double, arc);
    QCOMPARE(ProgressRing::percent(progress), percent);
    QCOMPARE(ProgressRing::arcShare(progress), arc);
}

void ScreensTest::doneScreenNamesTheDestination_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    QTest::newRow("default") << QStringList{} << QStringLiteral("Velmora Tavo 已安装到「应用程序」");
    QTest::newRow("other folder") << QStringList{"--dest", "/srv/Apps"}
                                  << QStringLiteral("Velmora Tavo 已安装到 /srv/Apps");
    // The markup in the path must come back as literal characters in the line.
    QTest::newRow("other folder, started by itself") << QStringList{"--auto", "--dest", "/srv/<b>Apps</b>/"}
                                                     << QStringLiteral("Velmora Tavo 已安装到 /srv/<b>Apps</b>/");
}

void ScreensTest::doneScreenNamesTheDestination()
{
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    auto ins = installer(args);
    DoneView view(ins.get());
    QVERIFY2(labelTexts(&view).contains(line), qPrintable(labelTexts(&view).join('|')));
    QCOMPARE(namedChild<StyledButton>(&view, QStringLiteral("openButton"))->text(),
             QStringLiteral("打开 Velmora Tavo"));
    QCOMPARE(namedChild<StyledButton>(&view, QStringLiteral("finishButton"))->text(), QStringLiteral("完成"));
}

// The open button draws its play symbol in white before its text.
void ScreensTest::openButtonShowsItsPlaySymbol()
{
    auto ins = installer({});
    DoneView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    StyledButton *open = namedChild<StyledButton>(&view, QStringLiteral("openButton"));
    const QFontMetricsF fm(open->look().font);
    // The expected symbol box: 0.9 of the font height wide and tall, followed by a 6-pixel gap and
    // the text, with the whole group centred. The box is the group's left part.
    const double symbol = fm.height() * 0.9;
    const double content = symbol + 6 + fm.horizontalAdvance(open->text());
    const QRect box(int(open->width() / 2.0 - content / 2), int((open->height() - symbol) / 2), int(symbol),
                    int(symbol));
    const QImage picture = open->grab().toImage();
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            white += qBlue(picture.pixel(x, y)) > 200 ? 1 : 0;
    }
    // More than a sixth of the box must be bright in blue. For a 14-pixel symbol, that means more
    // than 196 / 6 = 32 pixels.
    QVERIFY2(white > box.width() * box.height() / 6, qPrintable(QString::number(white)));
}

// The installer's buttons wear the same focus ring as the uploader's while Tab holds them, and only then.
void ScreensTest::tabRingsTheDoneScreensButtons()
{
    auto ins = installer({});
    DoneView view(ins.get());
    view.resize(620, 500);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    StyledButton *open = namedChild<StyledButton>(&view, QStringLiteral("openButton"));
    StyledButton *finish = namedChild<StyledButton>(&view, QStringLiteral("finishButton"));
    // The reason given is Tab, which is what makes the focus mark show.
    open->setFocus(Qt::TabFocusReason);
    QVERIFY(tavo::test::showsFocusMark(open));
    QVERIFY(!tavo::test::showsFocusMark(finish));
    QTest::keyClick(open, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), finish);
    QVERIFY(tavo::test::showsFocusMark(finish));
    QVERIFY(!tavo::test::showsFocusMark(open));
}

void ScreensTest::theNewScreensFirstButtonTakesTheFocus_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("button");
    QTest::newRow("done") << int(Phase::Kind::Done) << QStringLiteral("打开 Velmora Tavo");
    QTest::newRow("failed") << int(Phase::Kind::Failed) << QStringLiteral("重试");
}

// After the swap the screen's default button holds the focus and shows its ring, so what Return does is seen.
void ScreensTest::theNewScreensFirstButtonTakesTheFocus()
{
    QFETCH(int, to);
    QFETCH(QString, button);
    auto ins = installer({});
    ins->setPhase(Phase::installing());
    InstallerView view(ins.get());
    view.resize(620, 500);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // The message is needed only by the Failed screen; the Done screen ignores it.
    ins->setPhase(Phase{Phase::Kind(to), QStringLiteral("坏了")});
    auto *focused = qobject_cast<StyledButton *>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), button);
    // The focused button must belong to the incoming screen, not to the one that is swapping out.
    QVERIFY(view.screen()->isAncestorOf(focused));
    QVERIFY(tavo::test::showsFocusMark(focused));
}

// Qt's press action holds a button down for 100 ms before its click; "退出" and "完成" end the program at
// once however they are pressed.
void ScreensTest::quitButtonsEndAtOnceThroughTheirPressAction()
{
    auto ins = installer({});
    FailedView failed(ins.get(), QStringLiteral("坏了"));
    DoneView done(ins.get());
    // Both screens are built over the same installer and searched in turn for their quitting
    // button.
    for (QWidget *screen : {static_cast<QWidget *>(&failed), static_cast<QWidget *>(&done)}) {
        StyledButton *quit = nullptr;
        for (StyledButton *b : screen->findChildren<StyledButton *>())
            if (b->text() == QStringLiteral("退出") || b->text() == QStringLiteral("完成"))
                quit = b;
        QVERIFY(quit);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(quit);
        QVERIFY(a && a->actionInterface());
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), quit->text());
        QVERIFY(a->state().focusable);
        QSignalSpy clicked(quit, &QAbstractButton::clicked);
        // A single processEvents after the press action must already have delivered the click,
        // without waiting out a hold.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    }
}

void ScreensTest::failedScreenShowsTheMessage()
{
    auto ins = installer({});
    const QString message = QStringLiteral("<b>复制失败：</b>");
    FailedView view(ins.get(), message);
    const auto labels = view.findChildren<QLabel *>();
    // The label must show the message with its tags as literal text, which is why its format is
    // also checked to be plain text.
    const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == message; });
    QVERIFY(it != labels.end());
    QCOMPARE((*it)->textFormat(), Qt::PlainText);
    QCOMPARE(view.retryButton()->text(), QStringLiteral("重试"));

    // A message that wraps gets the height of all its lines in the window, not one line's.
    const QString longer = QStringLiteral("安装时出错：/tmp/install-here/afile/apps: Not a directory（错误码 20）");
    QWidget window;
    window.setFixedSize(620, 500);
    auto *fill = BareLayout::vbox(&window);
    auto *failed = new FailedView(ins.get(), longer);
    fill->addWidget(failed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto shown = failed->findChildren<QLabel *>();
    const auto label = std::find_if(shown.begin(), shown.end(), [&](QLabel *l) { return l->text() == longer; });
    QVERIFY(label != shown.end());
    const QFontMetricsF fm((*label)->font());
    // At this width the longer message wraps, so its needed height is more than one and a half
    // lines.
    QVERIFY((*label)->heightForWidth((*label)->width()) > fm.height() * 1.5);  // two lines at least
    QVERIFY2((*label)->height() >= (*label)->heightForWidth((*label)->width()),
             qPrintable(QString::number((*label)->height())));
}

void ScreensTest::returnStartsAndAutoStartWaits()
{
    // The payload points at a path that does not exist, so every start ends in Failed.
    auto ins = installer({QStringLiteral("-payload"), m_dir.filePath(QStringLiteral("missing.app"))});
    InstallerView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(qobject_cast<ReadyView *>(view.screen()));
    QTest::keyClick(view.screen(), Qt::Key_Return);
    // Return on the ready screen starts the install straight away, so the phase is already
    // Installing when the key event returns.
    QCOMPARE(ins->phase(), Phase::installing());
    // The failure arrives later, so this waits with QTRY for both the phase and the new screen.
    QTRY_COMPARE(ins->phase().kind, Phase::Kind::Failed);
    QTRY_VERIFY(qobject_cast<FailedView *>(view.screen()));
    QVERIFY(labelTexts(view.screen()).contains(QStringLiteral("安装包不完整：找不到应用文件，请重新下载安装器")));

    auto automatic =
        installer({QStringLiteral("--auto"), QStringLiteral("-payload"), m_dir.filePath(QStringLiteral("x"))});
    InstallerView autoView(automatic.get());
    // At half the auto-start delay the view, which is never shown, is still Ready. It must leave
    // Ready within three times the delay.
    QTest::qWait(InstallerView::kAutoStartMs / 2);
    QCOMPARE(automatic->phase(), Phase::ready());
    QTRY_VERIFY_WITH_TIMEOUT(automatic->phase().kind != Phase::Kind::Ready, InstallerView::kAutoStartMs * 3);
}

void ScreensTest::phasesSwapWithTheirScales_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("outgoingScale");
    QTest::addColumn<double>("incomingScale");
    using K = Phase::Kind;
    // Each phase has one swap scale, used both when it leaves and when it arrives. Installing is
    // 1.04 on both sides; Failed is 1.0.
    QTest::newRow("ready → installing") << int(K::Ready) << int(K::Installing) << 0.96 << 1.04;
    QTest::newRow("installing → done") << int(K::Installing) << int(K::Done) << 1.04 << 0.9;
    QTest::newRow("installing → failed") << int(K::Installing) << int(K::Failed) << 1.04 << 1.0;
    QTest::newRow("failed → installing") << int(K::Failed) << int(K::Installing) << 1.0 << 1.04;
}

void ScreensTest::phasesSwapWithTheirScales()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, outgoingScale);
    QFETCH(double, incomingScale);
    tavo::test::ManualAnimationDriver driver;
    auto ins = installer({});
    // The phase is set before the view exists, so the first screen appears without a swap.
    ins->setPhase(Phase{Phase::Kind(from), QStringLiteral("坏了")});
    InstallerView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(
        !namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isRunning());  // the first screen is simply there
    ins->setPhase(Phase{Phase::Kind(to), QStringLiteral("坏了")});
    QVERIFY(namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isRunning());
    // 100 ms moves the swap about a third of the way along its spring.
    driver.step(100);
    // A spring of 0.55 s and 0.82, about a third of the way after 0.1 s. A busy machine may let Qt's animation
    // clock hand a new run a few real milliseconds before the first step, so the value is checked at the run's
    // own time.
    const double p = namedChild<SwapTransition>(&view, QStringLiteral("swap"))->progress();
    const Timing &timing =
        namedChild<Transition>(namedChild<SwapTransition>(&view, QStringLiteral("swap")), QStringLiteral("swapMotion"))
            ->timing();
    QCOMPARE(int(timing.kind), int(Timing::Kind::Spring));
    QCOMPARE(timing.response, 0.55);
    QCOMPARE(timing.damping, 0.82);
    const int ran =
        namedChild<Transition>(namedChild<SwapTransition>(&view, QStringLiteral("swap")), QStringLiteral("swapMotion"))
            ->currentTime();
    // The run's own clock must land between 100 and 200 ms, and the progress is checked against
    // the spring evaluated at that time.
    QVERIFY2(ran >= 100 && ran < 200, qPrintable(QString::number(ran)));
    QCOMPARE(p, timing.valueAt(ran / 1000.0));
    QVERIFY2(p > 0.2 && p < 0.7, qPrintable(QString::number(p)));
    SwapTransition::Motion motion{outgoingScale, incomingScale};
    QCOMPARE(InstallerView::swapScale(Phase::Kind(from)), outgoingScale);
    QCOMPARE(InstallerView::swapScale(Phase::Kind(to)), incomingScale);
    // The scale is linear in p. For Done coming in at p 0.4, that gives 0.9 + 0.1 × 0.4 = 0.94.
    QCOMPARE(SwapTransition::incomingScaleAt(motion, p), incomingScale + (1 - incomingScale) * p);
    // The new screen is in place and live underneath the whole time: its texts are there from the start.
    QVERIFY(view.screen()->isVisible());
    driver.step(2000);
    QVERIFY(!namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isRunning());
    // Once it has finished, the swap overlay hides itself and leaves only the new screen.
    QVERIFY(!namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isVisible());
}

void ScreensTest::stepTitleMovesUpAndReadyScreenEnters()
{
    tavo::test::ManualAnimationDriver driver;
    auto ins = installer({});
    InstallingView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ins->setStep(Step::Copy);
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->text(),
             QStringLiteral("复制应用文件"));  // named at once
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->outgoingText(), stepTitle(Step::Check));
    QVERIFY(namedChild<Transition>(namedChild<TextSwap>(&view, QStringLiteral("title")), QStringLiteral("textMotion"))
                ->isMoving());
    driver.step(100);
    const double p =
        namedChild<Transition>(namedChild<TextSwap>(&view, QStringLiteral("title")), QStringLiteral("textMotion"))
            ->value();
    QVERIFY(p > 0.2 && p < 0.8);
    const double h = namedChild<TextSwap>(&view, QStringLiteral("title"))->height();
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->newOffsetAt(p),
             h * (1 - p));                                                                   // coming up from below
    QCOMPARE(namedChild<TextSwap>(&view, QStringLiteral("title"))->oldOffsetAt(p), -h * p);  // leaving upwards
    driver.step(2000);
    QVERIFY(!namedChild<Transition>(namedChild<TextSwap>(&view, QStringLiteral("title")), QStringLiteral("textMotion"))
                 ->isMoving());
    // When the motion ends, the outgoing text is cleared.
    QVERIFY(namedChild<TextSwap>(&view, QStringLiteral("title"))->outgoingText().isEmpty());

    ReadyView ready(ins.get());
    ready.resize(620, 500);
    ready.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ready));
    QCOMPARE(namedChild<Entrance>(&ready, QStringLiteral("entrance"))->progress(), 0.0);
    driver.step(40);
    // 40 ms is still inside the 0.05 s delay, so the entrance has not begun.
    QCOMPARE(namedChild<Entrance>(&ready, QStringLiteral("entrance"))->progress(), 0.0);  // 0.05 s of delay
    driver.step(200);
    QVERIFY(namedChild<Entrance>(&ready, QStringLiteral("entrance"))->progress() > 0.2 &&
            namedChild<Entrance>(&ready, QStringLiteral("entrance"))->progress() < 1);
    // The install button is usable while the entrance is still running.
    QVERIFY(namedChild<StyledButton>(&ready, QStringLiteral("installButton"))->isEnabled());
    driver.step(3000);
    QCOMPARE(namedChild<Entrance>(&ready, QStringLiteral("entrance"))->progress(), 1.0);
}

void ScreensTest::stepRowsSpringBetweenStates_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("leaving");
    QTest::addColumn<int>("coming");
    using S = StepRow::State;
    // Row 0 is Check and row 1 is Quit. Moving from Check to Quit changes both rows, and moving
    // back reverses row 0.
    QTest::newRow("check done, its mark grows in")
        << int(Step::Check) << int(Step::Quit) << 0 << int(S::Current) << int(S::Done);
    QTest::newRow("quit becomes current")
        << int(Step::Check) << int(Step::Quit) << 1 << int(S::Pending) << int(S::Current);
    QTest::newRow("back to check: the mark shrinks away")
        << int(Step::Quit) << int(Step::Check) << 0 << int(S::Done) << int(S::Current);
}

// A row's change of state springs (0.35 s, 0.7): the done mark scales from nothing about its centre as it fades
// in, or the reverse; the title's colour follows; the accessible name is the new state's from the start.
void ScreensTest::stepRowsSpringBetweenStates()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, row);
    QFETCH(int, leaving);
    QFETCH(int, coming);
    using S = StepRow::State;
    tavo::test::ManualAnimationDriver driver;
    auto ins = installer({});
    ins->setStep(Step(from));
    InstallingView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    StepRow *r = view.rows()[row];
    QCOMPARE(r->state(), S(leaving));
    // The green count before the change is the baseline. Right after setStep it must be unchanged,
    // since the motion value is still 0.
    const int greenBefore = greenInMark(r);
    ins->setStep(Step(to));
    QCOMPARE(r->state(), S(coming));
    QCOMPARE(r->leavingState(), S(leaving));
    QVERIFY(r->accessibleName().endsWith(S(coming) == S::Done ? QStringLiteral("已完成") : QStringLiteral("进行中")));
    QVERIFY(r->transition()->isMoving());
    QCOMPARE(r->transition()->value(), 0.0);
    QCOMPARE(greenInMark(r), greenBefore);  // nothing has moved yet

    const QColor a = StepRow::titleColor(S(leaving)), b = StepRow::titleColor(S(coming));
    double elapsed = 0, at100 = 0;
    for (double t : {0.05, 0.1, 0.2}) {
        // Steps of 50, 50 and 100 ms bring the run to 0.05, 0.1 and 0.2 s. lround keeps
        // floating-point differences from dropping a millisecond.
        driver.step(int(std::lround((t - elapsed) * 1000)));
        elapsed = t;
        const double p = r->transition()->value();
        // The value must follow the reference spring law to within 0.05 at each sample time.
        QVERIFY2(std::abs(p - springAt(StepRow::kResponse, StepRow::kDamping, t)) < 0.05,
                 qPrintable(QStringLiteral("%1 s: %2").arg(t).arg(p)));
        const double c = r->shownTitleColor().alphaF();
        // The title's alpha must match a linear blend of the two states' alphas at the clamped
        // progress.
        QVERIFY(std::abs(c - (a.alphaF() + (b.alphaF() - a.alphaF()) * std::clamp(p, 0.0, 1.0))) < 0.01);
        if (t == 0.1)
            at100 = p;
    }
    // The spring has passed 1 by 0.2 s. At 0.1 s the done mark is scaled from 0.00001 towards full size with its
    // opacity; the spinner and the ring only fade.
    const double p = at100;
    QCOMPARE(StepRow::markScale(S::Done, true, p), StepRow::kDoneScaleAway + (1 - StepRow::kDoneScaleAway) * p);
    QCOMPARE(StepRow::markScale(S::Done, false, p), 1 - (1 - StepRow::kDoneScaleAway) * p);
    QCOMPARE(StepRow::markScale(S::Current, true, p), 1.0);
    QCOMPARE(StepRow::markScale(S::Pending, false, p), 1.0);
    // The opacity is linear in p both ways, so the two marks' opacities always add up to 1.
    QCOMPARE(StepRow::markOpacity(true, p), p);
    QCOMPARE(StepRow::markOpacity(false, p), 1 - p);

    driver.step(2000);
    QVERIFY(!r->transition()->isMoving());
    QCOMPARE(r->leavingState(), S(coming));
    QCOMPARE(r->shownTitleColor(), b);
    // When the row has settled on Done, the mark shows more than 60 green pixels. When Done was
    // the state left, no green remains.
    if (S(coming) == S::Done)
        QVERIFY2(greenInMark(r) > 60, qPrintable(QString::number(greenInMark(r))));
    if (S(leaving) == S::Done)
        QCOMPARE(greenInMark(r), 0);
}

// The number says the new percent at once to assistive tools, its changed digits roll in on the ring's 0.25 s
// ease-out while the arc eases to the new share, and once settled the ring looks as if it had never moved.
void ScreensTest::percentRollsUpAsTheArcEasesOut()
{
    tavo::test::ManualAnimationDriver driver;
    ProgressRing ring;
    ring.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ring));
    ring.setProgress(0.38);
    driver.step(1000);
    // One second is enough for the ring to settle on 0.38 before the measured change starts.
    QCOMPARE(ring.shownProgress(), 0.38);
    ring.setProgress(0.42);
    QCOMPARE(ring.value(), 42);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&ring);
    QVERIFY(a && a->valueInterface());
    // The numeric value and the accessible value both move to 42 at once, even though the digits
    // still roll from 38.
    QCOMPARE(a->valueInterface()->currentValue().toInt(), 42);
    QCOMPARE(ring.leavingPercent(), 38);
    QVERIFY(namedChild<Transition>(&ring, QStringLiteral("numberMotion"))->isMoving());
    driver.step(100);
    // 100 ms of the 0.25 s ease-out is progress 0.4.
    const double eased = Easing::easeOut().valueForProgress(0.4);
    QVERIFY2(std::abs(namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value() - eased) < 0.05,
             qPrintable(QString::number(namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value())));
    QCOMPARE(namedChild<Transition>(&ring, QStringLiteral("numberMotion"))->value(),
             namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value());
    // The shown progress runs linearly along the arc's value: at 0.6 it is 0.38 + 0.04 × 0.6 =
    // 0.404.
    QVERIFY(std::abs(ring.shownProgress() -
                     (0.38 + 0.04 * namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value())) < 1e-9);
    // The screen re-reads the progress whenever the detail changes: the same value does not start over.
    const double before = namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value();
    ring.setProgress(0.42);
    QCOMPARE(namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->value(), before);
    // A new percent while the digits roll is read at once and rolls in after them; the arc turns to it.
    ring.setProgress(0.45);
    QCOMPARE(ring.value(), 45);
    // The roll from 38 to 42 keeps going; 45 is queued behind it.
    QCOMPARE(ring.leavingPercent(), 38);
    QCOMPARE(ring.arrivingPercent(), 42);
    driver.step(180);
    // After 280 ms in total, the first roll has passed its 250 ms, and the queued roll from 42 to
    // 45 has begun.
    QCOMPARE(ring.leavingPercent(), 42);
    QCOMPARE(ring.arrivingPercent(), 45);
    QVERIFY(namedChild<Transition>(&ring, QStringLiteral("numberMotion"))->isMoving());
    driver.step(300);
    QVERIFY(!namedChild<Transition>(&ring, QStringLiteral("arcMotion"))->isMoving() &&
            !namedChild<Transition>(&ring, QStringLiteral("numberMotion"))->isMoving());
    QCOMPARE(ring.shownProgress(), 0.45);

    // The comparison ring is built under reduced motion so it draws 0.45 at once. The settled
    // animated ring must match it pixel for pixel.
    ReducedMotion::override(true);
    ProgressRing still;
    still.setProgress(0.45);
    ReducedMotion::override(std::nullopt);
    still.show();
    QVERIFY(QTest::qWaitForWindowExposed(&still));
    QCOMPARE(ring.grab().toImage(), still.grab().toImage());
}

void ScreensTest::doneBadgePopsOnce()
{
    tavo::test::ManualAnimationDriver driver;
    auto ins = installer({});
    DoneView view(ins.get());
    view.resize(620, 500);
    StatusBadge *badge = namedChild<StatusBadge>(&view, QStringLiteral("badge"));
    // Before the view is shown the badge has not popped. Showing the view starts the pop.
    QCOMPARE(badge->pop(), 0.0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(namedChild<Transition>(badge, QStringLiteral("popMotion"))->isMoving());
    driver.step(100);
    const double p = badge->pop();
    QVERIFY2(std::abs(p - springAt(StatusBadge::kPopResponse, StatusBadge::kPopDamping, 0.1)) < 0.05,
             qPrintable(QString::number(p)));
    QCOMPARE(StatusBadge::scaleAt(p), 0.3 + 0.7 * p);
    driver.step(200);
    // A spring of damping 0.55 overshoots: the badge grows past full size, never past full opacity.
    QVERIFY(badge->pop() > 1);
    QCOMPARE(StatusBadge::opacityAt(badge->pop()), 1.0);
    driver.step(3000);
    QCOMPARE(badge->pop(), 1.0);
    view.hide();
    // Hiding and showing again must neither replay nor reset the pop.
    view.show();
    QVERIFY(!namedChild<Transition>(badge, QStringLiteral("popMotion"))->isMoving());
    QCOMPARE(badge->pop(), 1.0);
}

void ScreensTest::reducedMotionSwapsAtOnce()
{
    ReducedMotion::override(true);
    auto ins = installer({});
    InstallerView view(ins.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Under reduced motion, every change below must land at once with no Transition left moving.
    ins->setPhase(Phase{Phase::Kind::Installing, {}});
    QVERIFY(!namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isRunning());
    auto *title = view.screen()->findChild<TextSwap *>();
    QVERIFY(title);
    ins->setStep(Step::Verify);
    QVERIFY(!namedChild<Transition>(title, QStringLiteral("textMotion"))->isMoving());
    auto *installing = qobject_cast<InstallingView *>(view.screen());
    for (StepRow *row : installing->rows())
        QVERIFY(!row->transition()->isMoving());
    // With Verify as the step, the third row has already become Done.
    QCOMPARE(installing->rows()[2]->state(), StepRow::State::Done);
    ins->raiseProgress(0.5);
    QVERIFY(!ringMoves(namedChild<ProgressRing>(installing, QStringLiteral("ring"))));
    QCOMPARE(namedChild<ProgressRing>(installing, QStringLiteral("ring"))->shownProgress(), 0.5);
    ins->setPhase(Phase::done());
    // The done badge arrives already popped to 1.
    QCOMPARE(view.screen()->findChild<StatusBadge *>()->pop(), 1.0);
    ReducedMotion::override(std::nullopt);
}

// Nobody sees a hidden screen: its rows, ring and title take their end states at once.
void ScreensTest::unseenScreenShowsEndStates()
{
    auto ins = installer({});
    // The view is never shown, so each change below jumps straight to its end state.
    InstallingView view(ins.get());
    ins->setStep(Step::Copy);
    ins->raiseProgress(0.3);
    for (StepRow *row : view.rows())
        QVERIFY(!row->transition()->isMoving());
    // Row 1 has already settled on Done; no leaving state lingers.
    QCOMPARE(view.rows()[1]->leavingState(), StepRow::State::Done);
    QVERIFY(
        !namedChild<Transition>(namedChild<ProgressRing>(&view, QStringLiteral("ring")), QStringLiteral("arcMotion"))
             ->isMoving());
    QCOMPARE(namedChild<ProgressRing>(&view, QStringLiteral("ring"))->shownProgress(), 0.3);
    QVERIFY(!namedChild<Transition>(namedChild<TextSwap>(&view, QStringLiteral("title")), QStringLiteral("textMotion"))
                 ->isMoving());
}

// A retry after a late failure: the installing screen comes in at 0 and the first step, not winding back from
// where the failed run stopped.
void ScreensTest::retryStartsFromTheFirstStepWithoutMotion()
{
    tavo::test::ManualAnimationDriver driver;
    auto ins = installer({QStringLiteral("-payload"), m_dir.filePath(QStringLiteral("missing.app"))});
    ins->setStep(Step::Copy);
    ins->raiseProgress(0.5);
    // The run is taken to Copy at 0.5 and then failed before the view exists, so the view opens on
    // the failed screen.
    ins->setPhase(Phase::failed(QStringLiteral("复制失败")));
    InstallerView view(ins.get());
    view.resize(620, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // start() retries. The new installing screen must show 0 and the first step without moving its
    // ring, title or rows.
    ins->start();
    auto *installing = qobject_cast<InstallingView *>(view.screen());
    QVERIFY(installing);
    QCOMPARE(namedChild<ProgressRing>(installing, QStringLiteral("ring"))->shownProgress(), 0.0);
    QVERIFY(!ringMoves(namedChild<ProgressRing>(installing, QStringLiteral("ring"))));
    QCOMPARE(namedChild<TextSwap>(installing, QStringLiteral("title"))->text(), stepTitle(Step::Check));
    QVERIFY(
        !namedChild<Transition>(namedChild<TextSwap>(installing, QStringLiteral("title")), QStringLiteral("textMotion"))
             ->isMoving());
    for (StepRow *row : installing->rows())
        QVERIFY(!row->transition()->isMoving());
    QCOMPARE(installing->rows()[0]->state(), StepRow::State::Current);
    QCOMPARE(installing->rows()[2]->state(), StepRow::State::Pending);
    // Only the swap between screens animates.
    QVERIFY(
        namedChild<SwapTransition>(&view, QStringLiteral("swap"))->isRunning());  // the screen itself still swaps in
    // The missing payload makes the retry fail as well, and the test waits for that before ending.
    QTRY_COMPARE(ins->phase().kind, Phase::Kind::Failed);
}

QTEST_MAIN(ScreensTest)
#include "screens_test.moc"
