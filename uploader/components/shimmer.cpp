/*
 * Draws a moving white gradient band. It can be its own click-through widget repainted from the
 * shared frame clock, or it can be drawn onto any area through the static paint.
 */
#include "uploader/components/shimmer.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"

#include <QLinearGradient>
#include <QPainter>

Shimmer::Shimmer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FrameClock::instance().attach(this);
}

// The band is 0.4 width wide. It runs from −0.4 width at phase 0 to 1.0 width at phase 1, fully
// off the left edge and then fully off the right.
double Shimmer::bandX(double width, double t) { return FrameClock::phase(t, 1.6) * 1.4 * width - 0.4 * width; }

void Shimmer::paint(QPainter &painter, const QRectF &area, double t)
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double w = 0.4 * area.width();
    const double x = area.left() + bandX(area.width(), t);
    QLinearGradient g(QPointF(x, 0), QPointF(x + w, 0));
    g.setColorAt(0, Theme::white(0));
    g.setColorAt(0.5, Theme::white(0.35));
    g.setColorAt(1, Theme::white(0));
    painter.fillRect(QRectF(x, area.top(), w, area.height()), g);
}

void Shimmer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), FrameClock::instance().now());
}
