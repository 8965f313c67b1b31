/*
 * Tests ShineText's moving gradient and TypingText's timed reveal and cursor blink. The gradient's
 * stops and colours are checked as pure functions of time, including after
 * GradientStops::normalised. The typing timeline is checked through the static shownAt/togglesAt
 * helpers, and then against a shown widget advanced by ManualAnimationDriver, including hiding and
 * showing it again. In the tables, the first character appears at 450 ms and each later one 55 ms
 * after, and the cursor first toggles 585 ms after the last character, then every 530 ms.
 */
#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/theme.h"
#include "qt/widgets/shine_text.h"
#include "qt/widgets/typing_text.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;

class TextTest : public QObject
{
    Q_OBJECT

private slots:
    void shineStops_data();
    void shineStops();
    void shineStopsNormalised();
    void shineShowsPlainText();
    void typingTimeline_data();
    void typingTimeline();
    void typingWidgetOnDriver();
    void emptyTextOnlyBlinks();
    void charactersAsSeen();
    void hidingCancelsAndShowingRestarts();
};

void TextTest::shineStops_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QList<double>>("at");
    // In these rows the inner stops sit at p − 0.35, p − 0.15 and p + 0.05, clamped at the window
    // edges. For p = 1.5 this gives 1.15 before 0.999, so the raw stops can run out of order.
    QTest::newRow("p 0.2") << 0.2 << QList<double>{0, 0, 0.05, 0.25, 1};
    QTest::newRow("p 0.6") << 0.6 << QList<double>{0, 0.25, 0.45, 0.65, 1};
    QTest::newRow("p 1.5") << 1.5 << QList<double>{0, 1.15, 0.999, 1, 1};
    QTest::newRow("p 0.01") << 0.01 << QList<double>{0, 0, 0.001, 0.06, 1};
}

void TextTest::shineStops()
{
    QFETCH(double, p);
    QFETCH(QList<double>, at);
    // Whole periods added on: the phase is taken from the wall-clock t.
    const double t = 3.2 * 250000 + p / 1.6 * 3.2;
    QVERIFY(std::abs(ShineText::glint(t) - p) < 1e-6);
    const QGradientStops stops = ShineText::rawStops(t);
    QCOMPARE(stops.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY2(std::abs(stops[i].first - at[i]) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(stops[i].first)));
    QCOMPARE(stops[2].second, Theme::accent2());
    QCOMPARE(stops[0].second, QColor(Qt::white));
}

void TextTest::shineStopsNormalised()
{
    for (double p = 0; p < 1.6; p += 0.05) {
        // For every phase, including the ones whose raw stops cross, normalising must yield stops
        // that start at 0, rise strictly and end at or below 1.
        const QGradientStops stops = GradientStops::normalised(ShineText::rawStops(p / 1.6 * 3.2));
        QVERIFY(stops.first().first == 0);
        for (int i = 1; i < stops.size(); ++i)
            QVERIFY(stops[i].first > stops[i - 1].first);
        QVERIFY(stops.last().first <= 1);
    }
    // While the glint is in the window the amber stop survives.
    const QGradientStops mid = GradientStops::normalised(ShineText::rawStops(0.6 / 1.6 * 3.2));
    QCOMPARE(mid.size(), 5);
    QCOMPARE(mid[2].second, Theme::accent2());
}

void TextTest::shineShowsPlainText()
{
    const QString markup = QStringLiteral("<b>Tavo</b>");
    ShineText shine(markup, 30);
    // The width is measured on the markup string itself, tags included, so the text is expected to
    // be laid out as plain characters and not rendered as rich text.
    QCOMPARE(shine.sizeHint().width(), int(std::ceil(QFontMetricsF(shine.font()).horizontalAdvance(markup))));
    QCOMPARE(shine.font().weight(), QFont::Black);
}

void TextTest::typingTimeline_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("toggles");
    QTest::newRow("start") << 0 << 0 << 0;
    QTest::newRow("449") << 449 << 0 << 0;
    QTest::newRow("first at 450") << 450 << 1 << 0;
    QTest::newRow("second at 505") << 505 << 2 << 0;
    QTest::newRow("all at 945") << 945 << 10 << 0;
    QTest::newRow("still on at 1529") << 1529 << 10 << 0;
    QTest::newRow("first toggle at 1530") << 1530 << 10 << 1;
    QTest::newRow("second toggle at 2060") << 2060 << 10 << 2;
}

void TextTest::typingTimeline()
{
    QFETCH(int, ms);
    QFETCH(int, shown);
    QFETCH(int, toggles);
    // The static helpers let each table row be checked without a widget or a clock.
    QCOMPARE(TypingText::shownAt(ms, 10), shown);
    QCOMPARE(TypingText::togglesAt(ms, 10), toggles);
}

void TextTest::typingWidgetOnDriver()
{
    ManualAnimationDriver driver;
    TypingText typing(QStringLiteral("abcdefghij"));
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    QCOMPARE(typing.shown(), 0);
    driver.step(449);
    QCOMPARE(typing.shown(), 0);
    // 449 + 1 crosses the 450 ms mark where the first character appears.
    driver.step(1);
    QCOMPARE(typing.shown(), 1);
    QCOMPARE(typing.shownText(), QStringLiteral("a"));
    driver.step(495);
    QCOMPARE(typing.shown(), 10);
    QVERIFY(typing.cursorVisible());
    // 945 + 584 = 1529 is still before the first toggle. The next 1 ms reaches 1530 and hides the
    // cursor, and 530 ms more brings it back.
    driver.step(584);
    QVERIFY(typing.cursorVisible());
    driver.step(1);
    QVERIFY(!typing.cursorVisible());
    driver.step(530);
    QVERIFY(typing.cursorVisible());
}

void TextTest::emptyTextOnlyBlinks()
{
    ManualAnimationDriver driver;
    TypingText typing(QString{});
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    QCOMPARE(typing.characterCount(), 0);
    driver.step(979);
    QVERIFY(typing.cursorVisible());
    // With no text, the first toggle comes at 980 ms (585 ms after where the last character would
    // have been), matching 980 + 55 × n.
    driver.step(1);
    QVERIFY(!typing.cursorVisible());
    QCOMPARE(typing.shownText(), QString());
}

void TextTest::charactersAsSeen()
{
    // A combining accent and a flag: what the user sees as one character is typed as one.
    const QString text = QStringLiteral("e\u0301") + QStringLiteral("\U0001F1E8\U0001F1F3") + QStringLiteral("中<b>");
    TypingText typing(text);
    // e with its accent, the two-flag pair, 中, <, b and > make six visible characters.
    QCOMPARE(typing.characterCount(), 6);
    ManualAnimationDriver driver;
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    driver.step(450 + 55);
    // After 505 ms two characters are shown. In UTF-16 units these are e + accent (2) and the flag
    // pair (4), which is why left(6) matches.
    QCOMPARE(typing.shownText(), text.left(6));
}

void TextTest::hidingCancelsAndShowingRestarts()
{
    ManualAnimationDriver driver;
    TypingText typing(QStringLiteral("abc"));
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    driver.step(500);
    QCOMPARE(typing.shown(), 1);
    // Hidden while typing: the typing runs out, the cursor is left as it was.
    typing.hide();
    // Hiding mid-typing finishes the text at once (all 3 characters) and does not touch the
    // cursor.
    QCOMPARE(typing.shown(), 3);
    QVERIFY(typing.cursorVisible());
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    QCoreApplication::processEvents();  // the exposure of the earlier hide comes after the show
    QCOMPARE(typing.shown(), 0);
    // 625 ms covers the third character, which appears at 450 + 2 × 55 = 560.
    driver.step(450 + 3 * 55 + 10);
    QCOMPARE(typing.shown(), 3);
    // Hidden while blinking: the pending wait ends early and the cursor toggles once more.
    typing.hide();
    // The cursor was visible, so the extra toggle on hide leaves it off.
    QVERIFY(!typing.cursorVisible());
    // Shown again: starts from an empty text, keeping the cursor as it was.
    typing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typing));
    QCoreApplication::processEvents();
    QCOMPARE(typing.shown(), 0);
    QVERIFY(!typing.cursorVisible());
    // 1145 ms is exactly the first toggle for three characters (980 + 3 × 55), which turns the
    // hidden cursor back on.
    driver.step(450 + 3 * 55 + 530);
    QVERIFY(typing.cursorVisible());
}

// Generates main, which creates the application object and runs every private slot as a test.
QTEST_MAIN(TextTest)
#include "text_test.moc"
