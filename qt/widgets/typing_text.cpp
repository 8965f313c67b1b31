/*
 * Reveals a text one grapheme at a time after the widget is shown, then blinks a cursor. A
 * QAbstractAnimation of open duration steps it by passing elapsed time to advance(). Grapheme
 * boundaries are found once in the constructor. shownAt and togglesAt turn elapsed milliseconds
 * into a shown count and cursor toggles, and setState applies them, redoing geometry only when the
 * count changes. showEvent restarts from nothing, or shows everything with a steady cursor under
 * reduced motion; hideEvent stops the task and settles the state through cancel.
 */
#include "qt/widgets/typing_text.h"

#include "qt/kit/motion_gate.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/theme.h"

#include <QAbstractAnimation>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

// The typing task; runs on Qt's animation driver so it is stepped like every other animation.
class TypingTask : public QAbstractAnimation
{
public:
    explicit TypingTask(TypingText *owner) : QAbstractAnimation(owner), m_owner(owner) {}
    // A duration of -1 makes the animation run until stopped, feeding milliseconds since its start
    // to updateCurrentTime.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int ms) override { m_owner->advance(ms); }

private:
    TypingText *m_owner;
};

TypingText::TypingText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    // Breaks are grapheme boundaries, so a combined character is revealed as one step; for "ab"
    // m_breaks is 0, 1, 2 and characterCount() is 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    m_breaks.append(0);
    while (finder.toNextBoundary() > 0)
        m_breaks.append(int(finder.position()));
    // Makes the last break the text's end whenever any boundary was found, so showing every
    // character shows the whole text.
    if (m_breaks.size() > 1 && m_breaks.back() != text.size())
        m_breaks.append(int(text.size()));
    m_task = new TypingTask(this);
    MotionGate::follow(m_task, this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TypingText::~TypingText() { m_task->stop(); }

int TypingText::shownAt(int elapsedMs, int count)
{
    if (elapsedMs < kStartDelayMs)
        return 0;
    // The first character appears at the start delay, then one more every 55 ms, capped at count:
    // 450 ms shows one, 560 ms shows three.
    return std::min(count, 1 + (elapsedMs - kStartDelayMs) / kCharacterMs);
}

int TypingText::togglesAt(int elapsedMs, int count)
{
    // Blinking starts once the last character is due. For 10 characters that is 450 + 550 = 1000
    // ms, and a toggle counts every 530 ms after, so 2060 ms gives 2.
    const int blinkFrom = kStartDelayMs + count * kCharacterMs;
    return elapsedMs < blinkFrom ? 0 : (elapsedMs - blinkFrom) / kBlinkMs;
}

// m_shown indexes m_breaks, so the cut always falls on a grapheme boundary; value() gives 0 for an
// index out of range.
QString TypingText::shownText() const { return m_text.left(m_breaks.value(m_shown, 0)); }

QSize TypingText::sizeHint() const
{
    const QFontMetricsF fm(font());
    // Text plus the 1-point gap and 2-point cursor, as paintEvent draws them; height at least the
    // 15-point cursor.
    const double w = fm.horizontalAdvance(shownText()) + 1 + 2;
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(fm.height(), 15.0))));
}

void TypingText::setState(int shown, bool cursor)
{
    // Only a change in count changes the width, so only then is the layout asked again.
    const bool grew = shown != m_shown;
    if (!grew && cursor == m_cursor)
        return;
    m_shown = shown;
    m_cursor = cursor;
    if (grew)
        updateGeometry();
    update();
}

void TypingText::advance(int elapsedMs)
{
    const int n = characterCount();
    // The cursor starts from its value at show time and flips on each odd toggle count.
    setState(shownAt(elapsedMs, n), m_cursorAtStart ^ (togglesAt(elapsedMs, n) % 2 == 1));
}

void TypingText::cancel(int elapsedMs)
{
    // A cancelled wait ends early: the typing runs out at once, and a pending blink still toggles once.
    const int n = characterCount();
    const bool blinking = elapsedMs >= kStartDelayMs + n * kCharacterMs;
    // Once blinking has begun, the cancel counts as one more toggle; before that, typing completes
    // with no extra toggle.
    const int toggles = togglesAt(elapsedMs, n) + (blinking ? 1 : 0);
    setState(n, m_cursorAtStart ^ (toggles % 2 == 1));
}

void TypingText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_task->stop();
    // The cursor phase carries across a hide, so a re-shown widget blinks on from where it
    // stopped.
    m_cursorAtStart = m_cursor;
    if (ReducedMotion::on()) {
        // Nothing types or blinks: the whole text with a steady cursor.
        setState(characterCount(), true);
        return;
    }
    setState(0, m_cursor);
    m_task->start();
}

void TypingText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_task->state() != QAbstractAnimation::Stopped) {
        const int elapsed = m_task->currentTime();
        m_task->stop();
        cancel(elapsed);
    }
}

void TypingText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    const QString visible = shownText();
    const double textWidth = fm.horizontalAdvance(visible);
    const double total = textWidth + 1 + 2;
    // Text plus cursor is centred horizontally, and the font's line box is centred vertically on
    // midY.
    const double x = (width() - total) / 2;
    const double midY = height() / 2.0;
    p.setPen(palette().color(foregroundRole()));
    p.drawText(QPointF(x, midY - fm.height() / 2 + fm.ascent()), visible);
    if (m_cursor)
        p.fillRect(QRectF(x + textWidth + 1, midY - 7.5, 2, 15), Theme::accent2());
}
