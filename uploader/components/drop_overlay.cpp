/*
 * Paints the drag overlay: a faint accent-tinted rounded box, a dashed accent-gradient border, and
 * an arrow symbol centred above the release prompt. A one-second looping animation runs only while
 * the widget is shown. Each of its steps repaints, and the dash offset comes from phase().
 * setOpacity scales the whole picture, and at zero nothing is painted.
 */
#include "uploader/components/drop_overlay.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

DropOverlay::DropOverlay(QWidget *parent)
    : QWidget(parent), m_march(new LoopAnimation(1000, Easing::linear(), false, 0, this))
{
    // Drags and clicks pass through to the window beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::system(16, Fonts::Weight::Semibold));
    connect(m_march, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// A value of 0…1 gives 0 to −18, one full period of a 10-point dash and an 8-point gap, so the
// loop joins without a jump.
double DropOverlay::phase() const { return -kDashPeriod * m_march->value(); }

void DropOverlay::setOpacity(double opacity)
{
    if (opacity != m_opacity) {
        m_opacity = opacity;
        update();
    }
}

void DropOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_march->start();
}

void DropOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_march->stop();
}

void DropOverlay::paintEvent(QPaintEvent *)
{
    if (width() <= 4 || height() <= 4)
        return;
    if (m_opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    const QRectF box(rect());
    p.fillPath(GlassPainter::roundedRect(box, kRadius), Theme::withOpacity(Theme::accent(), 0.1));

    // Qt measures dashes in pen widths.
    constexpr double kWidth = 2;
    QPen pen(QBrush(Theme::accentGradient(box)), kWidth);
    // A 10-point dash and an 8-point gap, which is 5 and 4 at a pen width of 2.
    pen.setDashPattern({10 / kWidth, 8 / kWidth});
    pen.setDashOffset(phase() / kWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen width, so the 2-point stroke is not cut at the widget's edge.
    p.drawPath(GlassPainter::roundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1));

    const QFontMetricsF fm(font());
    const QString words = QStringLiteral("松开加入队列");
    const double symbol = 38;
    // The symbol, a 10-point gap and one text line, centred as a block: with a line height of 22,
    // total is 70 and top is centre − 35.
    const double total = symbol + 10 + fm.height();
    const double top = box.center().y() - total / 2;
    const QRectF symbolBox(box.center().x() - symbol / 2, top, symbol, symbol);
    IconSet::paint(p, QStringLiteral("arrow.down.circle.fill"), symbolBox, Theme::accentGradient(symbolBox));
    p.setFont(font());
    p.setPen(Theme::white(0.85));
    p.drawText(QPointF(box.center().x() - fm.horizontalAdvance(words) / 2, top + symbol + 10 + fm.ascent()), words);
}
