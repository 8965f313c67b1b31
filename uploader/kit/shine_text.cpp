/*
 * Draws one line of heavy rounded text, filled with a horizontal gradient whose accent band moves
 * with the shared frame clock. The constructor attaches the widget to FrameClock. Each paint reads
 * the clock's time, builds the stops in rawStops, normalises them and fills the text's outline
 * with them.
 */
#include "uploader/kit/shine_text.h"

#include "uploader/kit/fonts.h"
#include "uploader/kit/frame_clock.h"
#include "uploader/kit/gradient_stops.h"
#include "uploader/kit/theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

ShineText::ShineText(const QString &text, double size, QWidget *parent) : QWidget(parent), m_text(text), m_size(size)
{
    setFont(Fonts::rounded(size, Fonts::Weight::Heavy));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FrameClock::instance().attach(this);
}

void ShineText::setText(const QString &text)
{
    m_text = text;
    // sizeHint depends on the text, so layouts must be told the size changed as well as repainted.
    updateGeometry();
    update();
}

QSize ShineText::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height())));
}

double ShineText::glint(double t) { return FrameClock::phase(t, 3.2) * 1.6; }

QGradientStops ShineText::rawStops(double t)
{
    const double p = glint(t);
    // Example with p = 0.2: the stops are 0, 0, 0.05 (accent), 0.25, 1. The accent stop is kept
    // within [0.001, 0.999], so it never sits on the fixed end stops.
    return {
        {0, Qt::white},
        {std::max(p - 0.35, 0.0), Qt::white},
        {std::max(std::min(p - 0.15, 0.999), 0.001), Theme::accent2()},
        {std::min(p + 0.05, 1.0), Qt::white},
        {1, Qt::white},
    };
}

void ShineText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty() || width() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    const double w = fm.horizontalAdvance(m_text);
    // The text is centred in the widget. The gradient runs only across the text's own width, so
    // the band's position is relative to the text.
    const QRectF box((width() - w) / 2, (height() - fm.height()) / 2, w, fm.height());
    QLinearGradient g(QPointF(box.left(), 0), QPointF(box.right(), 0));
    g.setStops(GradientStops::normalised(rawStops(FrameClock::instance().now())));
    QPainterPath path;
    // addText takes a baseline, so the ascent is added to the box's top.
    path.addText(QPointF(box.left(), box.top() + fm.ascent()), font(), m_text);
    p.fillPath(path, g);
}
